#include <gtest/gtest.h>

#include <set>
#include <vector>

#include "sound/apu_harness.h"

namespace quil::test {
namespace {

void StartPulse(ApuHarness& h, int pulse, uint8_t periodLow) {
    const uint16_t base = static_cast<uint16_t>(0x4000 + 4 * pulse);
    h.Write(0x4015, static_cast<uint8_t>(h.c->apu.state.status | (1 << pulse)));
    h.Write(base, 0xBF);
    h.Write(static_cast<uint16_t>(base + 2), periodLow);
    h.Write(static_cast<uint16_t>(base + 3), 0x00);
}

void StartTriangle(ApuHarness& h) {
    h.Write(0x4015, static_cast<uint8_t>(h.c->apu.state.status | 0x04));
    h.Write(0x4008, 0xFF);
    h.Write(0x400A, 0x60);
    h.Write(0x400B, 0x00);
}

// Eight equal $4011 writes: the DMC buffer holds (value & 127) - 64 for the whole next block.
void HoldDac(ApuHarness& h, uint8_t value) {
    for (int i = 0; i < 8; ++i) h.Write(0x4011, value);
}

uint32_t Vrc6PulseRegisters(uint32_t period, uint32_t duty, uint32_t volume) {
    return 0x800000 | period << 8 | duty << 4 | volume;
}

TEST(ApuMix, StereoPutsPulseOneLeftPulseTwoRightTheRestInTheMiddle) {
    struct Case {
        const char* name;
        void (*start)(ApuHarness&);
        bool left, right;
    } cases[] = {
        {"pulse 1", [](ApuHarness& h) { StartPulse(h, 0, 0x80); }, true, false},
        {"pulse 2", [](ApuHarness& h) { StartPulse(h, 1, 0x80); }, false, true},
        {"triangle", StartTriangle, true, true},
        {"DAC", [](ApuHarness& h) { HoldDac(h, 0x10); }, true, true},
    };
    for (const Case& sc : cases) {
        SCOPED_TRACE(sc.name);
        ApuHarness h;
        h.stereo = true;
        sc.start(h);
        const std::vector<int16_t> s = h.Render(184);
        ASSERT_EQ(s.size(), 368u);
        std::vector<int16_t> left, right;
        for (size_t i = 0; i < s.size(); i += 2) {
            left.push_back(s[i]);
            right.push_back(s[i + 1]);
        }
        EXPECT_EQ(!Silent(left), sc.left);
        EXPECT_EQ(!Silent(right), sc.right);
        if (sc.left && sc.right) {
            EXPECT_EQ(left, right);
        }
    }
}

TEST(ApuMix, MonoIsTheSumOfBothSides) {
    ApuHarness stereo, mono;
    stereo.stereo = true;
    for (ApuHarness* h : {&stereo, &mono}) {
        StartPulse(*h, 0, 0x80);
        StartPulse(*h, 1, 0x45);
    }
    const std::vector<int16_t> s = stereo.Render(184), m = mono.Render(184);
    for (int i = 0; i < 184; ++i) EXPECT_EQ(m[i], s[2 * i] + s[2 * i + 1]) << i;
}

struct GainCase {
    const char* name;
    int channel;
    int16_t gain;
    std::set<int> levels;  // the sample values heard, in units
};

TEST(ApuMix, GainsScaleEachChannelAndClipBeforeMixing) {
    const GainCase cases[] = {
        {"pulse 1 muted", 0, 0, {0}},
        {"pulse 1 unity", 0, 256, {15, -15}},
        {"pulse 1 doubled", 0, 512, {30, -30}},
        {"pulse 1 halved (shift rounds down)", 0, 128, {7, -8}},
        {"pulse 2 doubled", 1, 512, {30, -30}},
        {"DAC at -64 doubled reaches the limit", 4, 512, {-128}},
        {"DAC at 63 doubled", 4, 512, {126}},
        {"DAC at 63 x4 clips at 127", 4, 1024, {127}},
        {"DAC at -64 x4 clips at -128", 4, 1024, {-128}},
        {"DAC muted", 4, 0, {0}},
    };
    for (const GainCase& gc : cases) {
        SCOPED_TRACE(gc.name);
        ApuHarness h;
        ChannelVolumes volumes{256, 256, 256, 256, 256, 256};
        volumes[gc.channel] = gc.gain;
        h.volumes = &volumes;
        if (gc.channel < 2) {
            StartPulse(h, gc.channel, 0x80);
        } else {
            HoldDac(h, *gc.levels.begin() < 0 ? 0x00 : 0x7F);
        }
        std::set<int> heard;
        for (int16_t v : h.Render(184)) heard.insert(v / 256);
        EXPECT_EQ(heard, gc.levels);
    }
}

TEST(ApuMix, GainOfVrc6ChannelsAppliesToTheirSum) {
    ApuHarness h;
    h.vrc6 = true;
    ChannelVolumes volumes{256, 256, 256, 256, 256, 512};
    h.volumes = &volumes;
    h.c->apu.vrc6.pulse[0].registers = Vrc6PulseRegisters(100, 7, 10);
    std::set<int> heard;
    for (int16_t v : h.Render(184)) heard.insert(v / 256);
    EXPECT_EQ(heard, (std::set<int>{20, -20}));
}

// The sum of the channels can pass the 16-bit range; it must saturate, not wrap around.
TEST(ApuMix, LoudMixSaturatesInsteadOfWrapping) {
    struct Case {
        bool stereo;
        uint8_t dac;
        std::set<int> expected;
    } cases[] = {
        {false, 0x7F, {32767, (126 - 15) * 256}},  // 126 + 15 = 141 units would wrap
        {false, 0x00, {-32768, (-128 + 15) * 256}},
        {true, 0x7F, {32767, (126 - 15) * 256}},
        {true, 0x00, {-32768, (-128 + 15) * 256}},
    };
    for (const Case& mc : cases) {
        SCOPED_TRACE(::testing::Message() << mc.stereo << " " << static_cast<int>(mc.dac));
        ApuHarness h;
        h.stereo = mc.stereo;
        h.vrc6 = true;
        ChannelVolumes volumes{256, 256, 256, 256, 512, 256};
        h.volumes = &volumes;
        h.c->apu.vrc6.pulse[0].registers = Vrc6PulseRegisters(100, 7, 15);
        HoldDac(h, mc.dac);
        const std::vector<int16_t> s = h.Render(184);
        EXPECT_EQ(std::set<int>(s.begin(), s.end()), mc.expected);
    }
}

TEST(ApuVrc6, PulsePitchDutyAndSilenceRules) {
    struct Case {
        const char* name;
        uint32_t registers;
        bool pal;
        double hz;    // 0: silent
        double duty;  // share of high samples
    } cases[] = {
        {"period 512, duty 7", Vrc6PulseRegisters(512, 7, 15), false, kNtscCpuClock / (16 * 513),
         0.5},
        {"period 100, duty 0", Vrc6PulseRegisters(100, 0, 15), false, kNtscCpuClock / (16 * 101),
         2 / 32.0},
        {"period 3000, duty 3, PAL", Vrc6PulseRegisters(3000, 3, 15), true,
         kPalCpuClock / (16 * 3001), 8 / 32.0},
        {"disabled", Vrc6PulseRegisters(512, 7, 15) & ~0x800000u, false, 0, 0},
        {"period 0", Vrc6PulseRegisters(0, 7, 15), false, 0, 0},
        {"mode bit set", Vrc6PulseRegisters(512, 7, 15) | 0x80, false, 0, 0},
    };
    for (const Case& vc : cases) {
        SCOPED_TRACE(vc.name);
        for (int which = 0; which < 2; ++which) {
            ApuHarness h;
            h.vrc6 = true;
            h.pal = vc.pal;
            h.c->apu.vrc6.pulse[which].registers = vc.registers;
            const std::vector<int16_t> s = h.RenderFrames(60, false);
            if (vc.hz == 0) {
                EXPECT_TRUE(Silent(s));
                continue;
            }
            EXPECT_NEAR(RisingCrossings(s), vc.hz, std::max(2.0, vc.hz * 0.0005));
            const double high =
                static_cast<double>(std::count(s.begin(), s.end(), 15 * 256)) / s.size();
            EXPECT_NEAR(high, vc.duty, 0.01);
        }
    }
    ApuHarness off;  // VRC6 registers are ignored unless the board has VRC6 sound
    off.c->apu.vrc6.pulse[0].registers = Vrc6PulseRegisters(512, 7, 15);
    EXPECT_TRUE(Silent(off.Render(184)));
}

TEST(ApuVrc6, SawtoothRisesSevenStepsPerWave) {
    ApuHarness h;
    h.vrc6 = true;
    const uint32_t period = 200, rate = 20;
    h.c->apu.vrc6.saw.registers = 0x800000 | period << 8 | rate;
    const std::vector<int16_t> s = h.RenderFrames(60, false);
    int waves = 0;
    std::set<int> levels;
    for (size_t i = 0; i < s.size(); ++i) {
        levels.insert(s[i] / 256);
        if (i > 0 && s[i - 1] > 0 && s[i] == 0) ++waves;
    }
    // Accumulator 0, 20, 40 ... 120 heard as its bits 3-6.
    EXPECT_EQ(levels, (std::set<int>{0, 2, 5, 7, 10, 12, 15}));
    // Seven steps of 2 x period CPU cycles, at 40.584 cycles per output sample.
    const double expectedHz = 44100 * 40.584 / (14.0 * period);
    EXPECT_NEAR(waves, expectedHz, 2);

    ApuHarness disabled;
    disabled.vrc6 = true;
    disabled.c->apu.vrc6.saw.registers = period << 8 | rate;
    EXPECT_TRUE(Silent(disabled.Render(184)));
}

}  // namespace
}  // namespace quil::test
