// Measures the whole emulator: frames per second of the frame loop (CPU, picture unit with
// rendering, sound synthesis, the board), as the emulation thread runs it without pacing.
//
//   quil-bench-frame [--frames N] [--no-sound] [--write-rom FILE] [ROM]
//
// Without a ROM it runs a built-in NROM cartridge that keeps every part busy: a full screen of
// varied tiles scrolling each frame, 64 sprites refreshed by OAM DMA in NMI, four sound
// channels playing, and a main loop of typical game code (indexed and indirect loads, stores,
// arithmetic). --write-rom saves that cartridge, e.g. to look at it with quil-run.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

#include "busy_cartridge.h"
#include "core/console.h"
#include "core/frame_loop.h"

namespace {

using Clock = std::chrono::steady_clock;

void CountBytes(void* context, const uint8_t*, uint32_t count) {
    *static_cast<uint64_t*>(context) += count;
}

int Usage() {
    std::fprintf(stderr,
                 "usage: quil-bench-frame [--frames N] [--no-sound] [--write-rom FILE] [ROM]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long frames = 3000;
    bool sound = true;
    std::string rom, writeRom;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) {
            frames = std::strtol(argv[++i], nullptr, 10);
            if (frames <= 0) return Usage();
        } else if (arg == "--no-sound") {
            sound = false;
        } else if (arg == "--write-rom" && i + 1 < argc) {
            writeRom = argv[++i];
        } else if (!arg.empty() && arg[0] != '-' && rom.empty()) {
            rom = arg;
        } else {
            return Usage();
        }
    }

    auto console = std::make_unique<quil::Console>();
    quil::Console& c = *console;
    if (rom.empty() && !writeRom.empty()) {
        const std::vector<uint8_t> image = quil::bench::BusyCartridge();
        std::FILE* f = std::fopen(writeRom.c_str(), "wb");
        const bool ok = f && std::fwrite(image.data(), 1, image.size(), f) == image.size();
        if (f) std::fclose(f);
        if (!ok) {
            std::fprintf(stderr, "cannot write %s\n", writeRom.c_str());
            return 2;
        }
    }
    if (!quil::bench::LoadBenchCartridge(c, rom)) return 2;

    quil::FrameLoop loop;
    quil::PrepareFrameLoop(c, loop);
    uint64_t soundBytes = 0;
    loop.sound = sound;
    loop.audio = {CountBytes, &soundBytes};
    for (int i = 0; i < 60; ++i) quil::RunFrame(c, loop);  // past start-up

    const Clock::time_point wall = Clock::now();
    const std::clock_t cpu = std::clock();
    for (long i = 0; i < frames; ++i) quil::RunFrame(c, loop);
    const double wallSeconds = std::chrono::duration<double>(Clock::now() - wall).count();
    const double cpuSeconds = static_cast<double>(std::clock() - cpu) / CLOCKS_PER_SEC;

    const double realRate = c.isPal ? 50.0 : 60.0;
    std::printf("%s, %ld frames, sound %s\n", rom.c_str(), frames, sound ? "on" : "off");
    std::printf("wall %6.3f s: %8.1f frames/s, %6.1fx real time\n", wallSeconds,
                frames / wallSeconds, frames / wallSeconds / realRate);
    std::printf("cpu  %6.3f s: %8.1f frames/s, %6.1fx real time\n", cpuSeconds, frames / cpuSeconds,
                frames / cpuSeconds / realRate);
    return 0;
}
