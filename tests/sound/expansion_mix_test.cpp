// The expansion chips in the mix: each has its own gain after the VRC6's (MMC5, Namco 163,
// VRC7, Sunsoft 5B), plays on both sides in stereo, and renders only when its bit is given.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <vector>

#include "sound/apu_harness.h"
#include "sound/expansion_sound.h"

namespace quil::test {
namespace {

struct ChipCase {
    const char* name;
    uint8_t bit;
    int gainIndex;
    std::function<void(Apu&)> start;
};

const std::vector<ChipCase>& Chips() {
    static const std::vector<ChipCase> chips = {
        {"MMC5", kExpansionMmc5, 6,
         [](Apu& a) {
             WriteMmc5Sound(a, 0x5015, 1);
             WriteMmc5Sound(a, 0x5000, 0xBF);
             WriteMmc5Sound(a, 0x5002, 253);
             WriteMmc5Sound(a, 0x5003, 0);
         }},
        {"N163", kExpansionN163, 7,
         [](Apu& a) {
             WriteN163Address(a, 0x80);
             for (int i = 0; i < 4; ++i) WriteN163Data(a, 0xFF);
             WriteN163Address(a, 0x80 | 0x78);
             for (uint8_t v : {0x1C, 0, 0x0F, 0, 0xF0, 0, 0, 0x0F}) WriteN163Data(a, v);
         }},
        {"VRC7", kExpansionVrc7, 8,
         [](Apu& a) {
             const uint8_t writes[][2] = {{0x30, 0x30}, {0x10, 0x22}, {0x20, 0x19}};
             for (const auto& w : writes) {
                 WriteVrc7Address(a, w[0]);
                 WriteVrc7Data(a, w[1]);
             }
         }},
        {"5B", kExpansion5b, 9,
         [](Apu& a) {
             const uint8_t writes[][2] = {{0, 127}, {7, 0x3E}, {8, 15}};
             for (const auto& w : writes) {
                 Write5bAddress(a, w[0]);
                 Write5bData(a, w[1]);
             }
         }},
    };
    return chips;
}

int Peak(const std::vector<int16_t>& v) {
    int peak = 0;
    for (int16_t s : v) peak = std::max(peak, std::abs(int{s}));
    return peak;
}

TEST(ExpansionMix, EachChipHasItsOwnGainAfterTheVrc6) {
    for (const ChipCase& chip : Chips()) {
        SCOPED_TRACE(chip.name);
        struct Gain {
            int16_t value;
            double factor;
        };
        std::vector<int> peaks;
        for (const Gain g : {Gain{256, 1.0}, Gain{0, 0.0}, Gain{512, 2.0}, Gain{128, 0.5}}) {
            ApuHarness h;
            ChannelVolumes volumes;
            volumes.fill(256);
            volumes[chip.gainIndex] = g.value;
            h.volumes = &volumes;
            chip.start(h.c->apu);
            std::vector<int16_t> out(4 * 184);
            for (int b = 0; b < 4; ++b) {
                RenderAudioBlock(*h.c, out.data() + b * 184, 184, false, false, chip.bit, &volumes);
            }
            peaks.push_back(Peak(out));
        }
        ASSERT_GT(peaks[0], 1000);
        EXPECT_EQ(peaks[1], 0);
        EXPECT_NEAR(peaks[2], 2 * peaks[0], 512);  // not clipped at the 8-bit range
        EXPECT_NEAR(peaks[3], peaks[0] / 2, 512);
    }
}

TEST(ExpansionMix, ChipsPlayOnBothSidesAndOnlyWhenPresent) {
    for (const ChipCase& chip : Chips()) {
        SCOPED_TRACE(chip.name);
        ApuHarness h;
        h.stereo = true;
        chip.start(h.c->apu);
        std::vector<int16_t> out(2 * 184);
        RenderAudioBlock(*h.c, out.data(), 184, false, true, chip.bit, nullptr);
        bool same = true;
        for (size_t i = 0; i < out.size(); i += 2) same = same && out[i] == out[i + 1];
        EXPECT_TRUE(same);
        EXPECT_GT(Peak(out), 1000);
        // Without its bit (another chip's board) the chip is not heard.
        RenderAudioBlock(*h.c, out.data(), 184, false, true, kExpansionVrc6, nullptr);
        EXPECT_EQ(Peak(out), 0);
    }
}

}  // namespace
}  // namespace quil::test
