// Fuzzes movie playback: the input is a movie file, played on an NROM cartridge (CHR ROM, save
// RAM) from its first frame end to its end. A file that is not a movie, or whose state does not
// load, must be refused with the console untouched; one that plays must leave every window and
// page inside its buffer, feed its records to the controllers and end with "Movie finished".
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/power_up.h"
#include "fuzz_checks.h"
#include "input/movie.h"

using namespace quil;

namespace {

std::vector<uint8_t> NromImage() {
    std::vector<uint8_t> image(16 + 2 * 0x4000 + 0x2000);
    std::memcpy(image.data(), "NES\x1A", 4);
    image[4] = 2;
    image[5] = 1;
    image[6] = 2;  // battery: save RAM in the state
    for (size_t i = 16; i < image.size(); ++i) image[i] = static_cast<uint8_t>((i * 7) >> 9);
    return image;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* console = new Console();
    // Movies are played from files: each input goes through one of this process's own.
    static const std::string path = (std::filesystem::temp_directory_path() /
                                     ("quil_movie_fuzz_" + std::to_string(getpid()) + ".qmv"))
                                        .string();
    Console& c = *console;
    if (c.cart.loaded()) UnloadCartridgeImage(c);
    if (LoadCartridgeFromMemory(c, NromImage()) != LoadResult::kLoaded) __builtin_trap();
    PowerUp(c, kPowerUp);

    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return 0;
    std::fwrite(data, 1, size, f);
    std::fclose(f);

    std::string last;
    int stops = 0;
    MovieHost host;
    host.showStatus = [&](const char* text) {
        if (std::strncmp(text, "Movie playback: ", 16) != 0) last = text;
    };
    host.stopped = [&] { ++stops; };
    Movie movie(host);
    fuzz::Require(movie.PlayMovie(path, 100));

    const auto windows = c.bankTable;
    const auto ram = c.ram;
    c.ports.padState = {0x5A, 0xA5};
    movie.MovieFrame(c);
    if (!movie.open()) {
        fuzz::Require(last == kInvalidMovieText && stops == 1);
        fuzz::Require(c.bankTable == windows && c.ram == ram && c.ports.padState[0] == 0x5A);
        return 0;
    }
    fuzz::CheckMappings(c);

    FrameLoop loop;
    PrepareFrameLoop(c, loop);
    // Every record is played; a few frames are run to see the console survive the state.
    for (int frame = 0; movie.open(); ++frame) {
        if (frame < 3) RunFrame(c, loop);
        c.ports.padState = {0, 0};
        const int64_t before = movie.frame();
        movie.MovieFrame(c);
        fuzz::Require(movie.open() ? movie.frame() == before + 1 : last == kMovieFinishedText);
        fuzz::Require(frame <= static_cast<int>(size / 2));
    }
    fuzz::CheckMappings(c);
    fuzz::Require(stops == 1);
    return 0;
}
