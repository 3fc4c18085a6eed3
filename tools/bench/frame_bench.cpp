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

#include "core/cartridge.h"
#include "core/console.h"
#include "core/frame_loop.h"
#include "core/power_up.h"
#include "core/rom_loader.h"

namespace {

using Clock = std::chrono::steady_clock;

// The built-in program (ca65 syntax), at $8000:
//   reset: sei / cld / ldx #$FF / txs / lda #0 / sta $2000 / sta $2001
//          two waits for vblank (bit $2002 / bpl)
//          palette $3F00-$3F1F = (i ^ $2A) & $3F
//          $2000-$27FF = 0, 1, 2, ... 255, 0, 1, ... (both nametables and their attributes)
//          OAM page $0200: sprite i = Y i*16, tile 4i+1, attributes (4i+2) & $E3, X 4i+3
//          sound: $4015 = $0F; pulse 1 $BF/$FD/$00; triangle $FF/$80/$01; noise $3F/$05/$00
//          wait for vblank, NMI on ($2000 = $80), rendering on ($2001 = $1E)
//   main:  ldx #0 / loop: lda $0300,x / clc / adc $10 / sta $10 / lda ($20),y / eor #$5A /
//          sta $0400,x / inx / bne loop / inc $11 / jmp main
//   nmi:   pha / lda #2 / sta $4014 / inc $12 / lda $12 / sta $2005 / lda #0 / sta $2005 /
//          pla / rti
constexpr uint8_t kProgram[] = {
    0x78, 0xD8, 0xA2, 0xFF, 0x9A, 0xA9, 0x00, 0x8D, 0x00, 0x20, 0x8D, 0x01, 0x20, 0x2C, 0x02,
    0x20, 0x10, 0xFB, 0x2C, 0x02, 0x20, 0x10, 0xFB, 0xA9, 0x3F, 0x8D, 0x06, 0x20, 0xA9, 0x00,
    0x8D, 0x06, 0x20, 0xA2, 0x00, 0x8A, 0x49, 0x2A, 0x29, 0x3F, 0x8D, 0x07, 0x20, 0xE8, 0xE0,
    0x20, 0xD0, 0xF3, 0xA9, 0x20, 0x8D, 0x06, 0x20, 0xA9, 0x00, 0x8D, 0x06, 0x20, 0xA0, 0x08,
    0xA2, 0x00, 0x8A, 0x8D, 0x07, 0x20, 0xE8, 0xD0, 0xF9, 0x88, 0xD0, 0xF6, 0xA2, 0x00, 0x8A,
    0x0A, 0x0A, 0x9D, 0x00, 0x02, 0xE8, 0x8A, 0x9D, 0x00, 0x02, 0xE8, 0x29, 0xE3, 0x9D, 0x00,
    0x02, 0xE8, 0x8A, 0x9D, 0x00, 0x02, 0xE8, 0xD0, 0xE7, 0xA9, 0x0F, 0x8D, 0x15, 0x40, 0xA9,
    0xBF, 0x8D, 0x00, 0x40, 0xA9, 0xFD, 0x8D, 0x02, 0x40, 0xA9, 0x00, 0x8D, 0x03, 0x40, 0xA9,
    0xFF, 0x8D, 0x08, 0x40, 0xA9, 0x80, 0x8D, 0x0A, 0x40, 0xA9, 0x01, 0x8D, 0x0B, 0x40, 0xA9,
    0x3F, 0x8D, 0x0C, 0x40, 0xA9, 0x05, 0x8D, 0x0E, 0x40, 0xA9, 0x00, 0x8D, 0x0F, 0x40, 0x2C,
    0x02, 0x20, 0x10, 0xFB, 0xA9, 0x80, 0x8D, 0x00, 0x20, 0xA9, 0x1E, 0x8D, 0x01, 0x20, 0xA2,
    0x00, 0xBD, 0x00, 0x03, 0x18, 0x65, 0x10, 0x85, 0x10, 0xB1, 0x20, 0x49, 0x5A, 0x9D, 0x00,
    0x04, 0xE8, 0xD0, 0xEE, 0xE6, 0x11, 0x4C, 0xA4, 0x80, 0x48, 0xA9, 0x02, 0x8D, 0x14, 0x40,
    0xE6, 0x12, 0xA5, 0x12, 0x8D, 0x05, 0x20, 0xA9, 0x00, 0x8D, 0x05, 0x20, 0x68, 0x40,
};
constexpr uint16_t kNmi = 0x80BD, kReset = 0x8000, kIrq = 0x80D0;

// iNES: NROM-256, 8 KB CHR ROM, vertical mirroring.
std::vector<uint8_t> BuiltInCartridge() {
    std::vector<uint8_t> image(16 + 0x8000 + 0x2000, 0xEA);
    const uint8_t header[16] = {'N', 'E', 'S', 0x1A, 2, 1, 0x01, 0};
    std::memcpy(image.data(), header, sizeof header);
    uint8_t* prg = image.data() + 16;
    std::memcpy(prg, kProgram, sizeof kProgram);
    const uint16_t vectors[3] = {kNmi, kReset, kIrq};
    for (int i = 0; i < 3; ++i) {
        prg[0x7FFA + 2 * i] = static_cast<uint8_t>(vectors[i]);
        prg[0x7FFB + 2 * i] = static_cast<uint8_t>(vectors[i] >> 8);
    }
    // Varied pattern bytes, so tiles have all four pixel values and sprites overlap the
    // background in every way.
    uint8_t* chr = prg + 0x8000;
    for (uint32_t i = 0; i < 0x2000; ++i) chr[i] = static_cast<uint8_t>(i * 37 + (i >> 4));
    return image;
}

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
    if (rom.empty()) {
        std::vector<uint8_t> image = BuiltInCartridge();
        if (!writeRom.empty()) {
            std::FILE* f = std::fopen(writeRom.c_str(), "wb");
            const bool ok = f && std::fwrite(image.data(), 1, image.size(), f) == image.size();
            if (f) std::fclose(f);
            if (!ok) {
                std::fprintf(stderr, "cannot write %s\n", writeRom.c_str());
                return 2;
            }
        }
        if (quil::LoadCartridgeFromMemory(c, std::move(image)) != quil::LoadResult::kLoaded) {
            std::fprintf(stderr, "the built-in cartridge did not load\n");
            return 2;
        }
        quil::PowerUp(c, quil::kPowerUp);
        rom = "built-in cartridge";
    } else if (!quil::LoadRomFileHeadless(c, rom, stderr)) {
        return 2;
    }
    c.isPal = c.cart.region == static_cast<uint32_t>(quil::kRegionPal);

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
