// Measures what the expansion sound chips add to sound synthesis: frames of four sound blocks
// (and the frame-sequencer clocks) with every chip busy at once, against the console's channels
// alone.
//
//   quil-bench-expansion_sound [--frames N] [--chips all|none]
//
// With --chips all, the console's five channels play as in the plain run and on top: both VRC6
// pulses and its sawtooth, both MMC5 pulses and a PCM level, all eight Namco 163 channels, all
// six VRC7 channels (a built-in patch each), and the three Sunsoft 5B channels (one with noise,
// one on the envelope). For instruction counts run it under callgrind with both settings and
// divide the difference by the frame count.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <string>

#include "core/bus.h"
#include "core/console.h"
#include "sound/apu.h"
#include "sound/expansion_sound.h"

namespace {

using namespace quil;

constexpr int kBlocks[4] = {184, 184, 184, 183};
constexpr uint8_t kAllChips =
    kExpansionVrc6 | kExpansionVrc7 | kExpansionMmc5 | kExpansionN163 | kExpansion5b;

void StartConsoleChannels(Console& c) {
    const uint8_t writes[][2] = {{0x15, 0x1F}, {0x00, 0xBF}, {0x02, 0xFD}, {0x03, 0x00},
                                 {0x04, 0x7F}, {0x06, 0x80}, {0x07, 0x01}, {0x08, 0xFF},
                                 {0x0A, 0x80}, {0x0B, 0x01}, {0x0C, 0x3F}, {0x0E, 0x05},
                                 {0x0F, 0x00}};
    for (const auto& w : writes) WriteApuRegister(c, static_cast<uint16_t>(0x4000 + w[0]), w[1]);
}

void StartExpansionChips(Console& c) {
    Apu& apu = c.apu;
    apu.vrc6.pulse[0].registers = 0x80FD7F;
    apu.vrc6.pulse[1].registers = 0x81403F;
    apu.vrc6.saw.registers = 0x80FF14;
    // MMC5: both pulses and a PCM level.
    const uint16_t mmc5[][2] = {{0x5015, 0x03}, {0x5000, 0xBF}, {0x5002, 0xC0}, {0x5003, 0x00},
                                {0x5004, 0x7F}, {0x5006, 0x40}, {0x5007, 0x01}, {0x5011, 0xA0}};
    for (const auto& w : mmc5) WriteMmc5Sound(apu, w[0], static_cast<uint8_t>(w[1]));
    // Namco 163: a 32-sample wave at $00 and eight channels at different pitches.
    WriteN163Address(apu, 0x80);
    for (int i = 0; i < 16; ++i) WriteN163Data(apu, static_cast<uint8_t>(i * 17));
    for (int ch = 0; ch < 8; ++ch) {
        WriteN163Address(apu, static_cast<uint8_t>(0x80 | (0x40 + ch * 8)));
        const uint32_t frequency = 20000 + ch * 3000;
        const uint8_t regs[8] = {static_cast<uint8_t>(frequency),
                                 0,
                                 static_cast<uint8_t>(frequency >> 8),
                                 0,
                                 static_cast<uint8_t>(0xE0 | (frequency >> 16)),
                                 0,
                                 0,
                                 static_cast<uint8_t>(ch == 7 ? 0x7F : 0x0F)};
        for (uint8_t r : regs) WriteN163Data(apu, r);
    }
    // VRC7: six channels keyed on, each with a different built-in patch.
    for (int ch = 0; ch < 6; ++ch) {
        const uint8_t writes[][2] = {
            {static_cast<uint8_t>(0x30 + ch), static_cast<uint8_t>((ch + 2) << 4)},
            {static_cast<uint8_t>(0x10 + ch), static_cast<uint8_t>(0x80 + ch * 20)},
            {static_cast<uint8_t>(0x20 + ch), 0x18}};
        for (const auto& w : writes) {
            WriteVrc7Address(apu, w[0]);
            WriteVrc7Data(apu, w[1]);
        }
    }
    // Sunsoft 5B: a tone, a tone with noise, and the envelope.
    const uint8_t s5b[][2] = {{0, 127}, {2, 200}, {4, 90},  {6, 10},   {7, 0x28},
                              {8, 15},  {9, 12},  {10, 16}, {11, 100}, {13, 0x0E}};
    for (const auto& w : s5b) {
        Write5bAddress(apu, w[0]);
        Write5bData(apu, w[1]);
    }
}

}  // namespace

int main(int argc, char** argv) {
    int frames = 6000;
    bool all = true;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            frames = std::atoi(argv[++i]);
        } else if (!std::strcmp(argv[i], "--chips") && i + 1 < argc) {
            all = std::strcmp(argv[++i], "none") != 0;
        } else {
            std::fprintf(stderr,
                         "usage: quil-bench-expansion_sound [--frames N] [--chips all|none]\n");
            return 2;
        }
    }
    auto c = std::make_unique<Console>();
    InstallBusHandlers(*c, true);
    PowerUpApu(*c);
    StartConsoleChannels(*c);
    if (all) StartExpansionChips(*c);
    const uint8_t chips = all ? kAllChips : 0;

    int16_t block[512];
    int64_t sum = 0;
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        for (int b = 0; b < 4; ++b) {
            RenderAudioBlock(*c, block, kBlocks[b], false, false, chips, &c->apu.volumes);
            ClockQuarterFrame(*c);
            if (b == 0 || b == 2) ClockHalfFrame(*c);
            sum += block[b * 7];
        }
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("%s: %d frames, %.2f us per frame (checksum %lld)\n",
                all ? "all chips" : "no chips", frames, seconds * 1e6 / frames,
                static_cast<long long>(sum));
    return 0;
}
