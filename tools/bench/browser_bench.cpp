// The ROM browser's folder listing: a temporary folder of 5,000 generated cartridge files and
// 200 zip archives, listed once without a cache (every file probed, the cache written), then
// again from the cache, and its 5,000-odd rows sorted by every column in both directions.
// Targets: first scan under 2 s of CPU, cached re-open under 100 ms, any sort under 50 ms.
//
// Usage: quil-bench-browser [files] [zips]   (default 5000 200)
#include <zip.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "shell/browser_entry.h"
#include "shell/browser_scan.h"

namespace {

namespace fs = std::filesystem;
using namespace quil;

// Process CPU time in milliseconds: on a busy machine it is steadier than wall time.
double CpuMs() {
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) * 1e3 + static_cast<double>(t.tv_nsec) / 1e6;
}

std::vector<uint8_t> Image(int n) {
    // Header and a little PRG: the listing reads only the header and the size.
    std::vector<uint8_t> image(16 + 1024 * (1 + n % 7), static_cast<uint8_t>(n));
    const uint8_t header[16] = {'N',
                                'E',
                                'S',
                                0x1A,
                                static_cast<uint8_t>(1 + n % 8),
                                1,
                                static_cast<uint8_t>(((n % 16) << 4) | (n % 3 == 0 ? 2 : 0)),
                                static_cast<uint8_t>((n / 16 % 16) << 4)};
    std::copy(header, header + 16, image.begin());
    return image;
}

bool WriteBytes(const fs::path& path, const std::vector<uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

bool WriteZip(const fs::path& path, const std::vector<uint8_t>& image) {
    zipFile zip = zipOpen(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip) return false;
    zip_fileinfo info{};
    bool ok =
        zipOpenNewFileInZip(zip, "game.nes", &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                            Z_DEFAULT_COMPRESSION) == ZIP_OK &&
        zipWriteInFileInZip(zip, image.data(), static_cast<unsigned>(image.size())) == ZIP_OK &&
        zipCloseFileInZip(zip) == ZIP_OK;
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

}  // namespace

int main(int argc, char** argv) {
    const int files = argc > 1 ? std::atoi(argv[1]) : 5000;
    const int zips = argc > 2 ? std::atoi(argv[2]) : 200;
    std::string pattern = (fs::temp_directory_path() / "quil-bench-browser-XXXXXX").string();
    if (!mkdtemp(pattern.data())) return 1;
    const fs::path root = pattern;
    const fs::path folder = root / "roms";
    const fs::path cache = root / "browser.cache";
    fs::create_directory(folder);
    for (int i = 0; i < files; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Game %05d (%s).nes", i, i % 2 ? "U" : "E");
        if (!WriteBytes(folder / name, Image(i))) return 1;
    }
    for (int i = 0; i < zips; ++i) {
        char name[64];
        std::snprintf(name, sizeof name, "Zipped %03d (J).zip", i);
        if (!WriteZip(folder / name, Image(i))) return 1;
    }
    for (int i = 0; i < 20; ++i) fs::create_directory(folder / ("Folder " + std::to_string(i)));

    double start = CpuMs();
    BrowserListing first = ListBrowserFolder(cache, folder.string());
    const double scanMs = CpuMs() - start;

    start = CpuMs();
    BrowserListing second = ListBrowserFolder(cache, folder.string());
    const double cachedMs = CpuMs() - start;

    std::printf("items: %zu (first scan), %zu (from cache: %s)\n", first.entries.size(),
                second.entries.size(), second.fromCache ? "yes" : "NO");
    std::printf("first scan:      %8.1f ms CPU  (target < 2000)\n", scanMs);
    std::printf("cached re-open:  %8.1f ms CPU  (target < 100)\n", cachedMs);
    const char* names[] = {"name", "size", "mapper", "battery"};
    double worst = 0;
    for (int column = 0; column < 4; ++column) {
        for (int direction : {1, -1}) {
            std::vector<BrowserEntry> rows = second.entries;
            start = CpuMs();
            SortBrowserEntries(rows, static_cast<BrowserSort>(column), direction);
            const double ms = CpuMs() - start;
            worst = std::max(worst, ms);
            std::printf("sort by %-7s %+d: %6.2f ms CPU\n", names[column], direction, ms);
        }
    }
    std::printf("slowest sort:    %8.2f ms CPU  (target < 50)\n", worst);
    std::error_code ec;
    fs::remove_all(root, ec);
    const bool ok = second.fromCache && scanMs < 2000 && cachedMs < 100 && worst < 50;
    return ok ? 0 : 2;
}
