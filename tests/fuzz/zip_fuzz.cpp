// Fuzzes the zip reader and the prober through a real file, as the loader sees it.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "core/cartridge.h"
#include "fuzz_checks.h"

using namespace quil;

namespace {

char fuzzDir[] = "/tmp/quil-zip-fuzz-XXXXXX";
std::string fuzzFile;

void RemoveFuzzFile() {
    unlink(fuzzFile.c_str());
    rmdir(fuzzDir);
}

std::string FuzzFilePath() {
    if (!mkdtemp(fuzzDir)) std::abort();
    fuzzFile = std::string(fuzzDir) + "/input.zip";
    std::atexit(RemoveFuzzFile);
    return fuzzFile;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static const std::string path = FuzzFilePath();
    static auto* console = new Console();
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) std::abort();
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    uint32_t probedSize = 0;
    uint8_t header[16];
    const bool probed = ProbeRomFile(path, probedSize, header);
    const LoadResult result = LoadCartridgeImage(*console, path, false);
    // A loaded image came from an entry the prober also finds.
    if (result == LoadResult::kLoaded) {
        fuzz::Require(probed && probedSize == console->cart.imageSize);
        fuzz::Require(console->cart.imageSize <= kMaxImageSize);
    }
    UnloadCartridgeImage(*console);
    return 0;
}
