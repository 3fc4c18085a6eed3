#include <gtest/gtest.h>

#include <cmath>
#include <utility>
#include <vector>

#include "sound/apu_harness.h"

namespace quil::test {
namespace {

using Writes = std::vector<std::pair<uint16_t, uint8_t>>;

void Apply(ApuHarness& h, const Writes& writes) {
    for (const auto& [address, value] : writes) h.Write(address, value);
}

struct PitchCase {
    const char* name;
    bool pal;
    Writes writes;
    double expectedHz;
};

// One second of sound (60 NTSC frames, no frame-sequencer clocks) must cross zero once per
// wave: the pitch the listener hears.
TEST(ApuPitch, PulseAndTriangleCrossZeroAtTheirPeriodsFrequency) {
    const PitchCase cases[] = {
        {"pulse 1, period 8",
         false,
         {{0x4015, 0x01}, {0x4000, 0xBF}, {0x4002, 0x08}, {0x4003, 0x00}},
         kNtscCpuClock / (16 * 9)},
        {"pulse 1, period 253 (A4)",
         false,
         {{0x4015, 0x01}, {0x4000, 0xBF}, {0x4002, 0xFD}, {0x4003, 0x00}},
         kNtscCpuClock / (16 * 254)},
        {"pulse 1, period 253, PAL",
         true,
         {{0x4015, 0x01}, {0x4000, 0xBF}, {0x4002, 0xFD}, {0x4003, 0x00}},
         kPalCpuClock / (16 * 254)},
        {"pulse 2, period 1000",
         false,
         {{0x4015, 0x02}, {0x4004, 0xBF}, {0x4006, 0xE8}, {0x4007, 0x03}},
         kNtscCpuClock / (16 * 1001)},
        {"pulse 2, period 2047 with negate",
         false,
         {{0x4015, 0x02}, {0x4004, 0xBF}, {0x4005, 0x08}, {0x4006, 0xFF}, {0x4007, 0x07}},
         kNtscCpuClock / (16 * 2048)},
        {"triangle, period 400",
         false,
         {{0x4015, 0x04}, {0x4008, 0xFF}, {0x400A, 0x90}, {0x400B, 0x01}},
         kNtscCpuClock / (32 * 401)},
        {"triangle, period 60, PAL",
         true,
         {{0x4015, 0x04}, {0x4008, 0xFF}, {0x400A, 60}, {0x400B, 0x00}},
         kPalCpuClock / (32 * 61)},
    };
    for (const PitchCase& pc : cases) {
        SCOPED_TRACE(pc.name);
        ApuHarness h;
        h.pal = pc.pal;
        Apply(h, pc.writes);
        std::vector<int16_t> s;
        for (int i = 0; i < 44100 / 245; ++i) {
            const std::vector<int16_t> block = h.Render(245);
            s.insert(s.end(), block.begin(), block.end());
        }
        ASSERT_EQ(s.size(), 44100u);
        EXPECT_NEAR(RisingCrossings(s), pc.expectedHz, std::max(2.0, pc.expectedHz * 0.0005));
    }
}

TEST(ApuPulse, FullVolumeSquareSwingsFifteenUnitsEachWay) {
    ApuHarness h;
    Apply(h, {{0x4015, 0x01}, {0x4000, 0xBF}, {0x4002, 0xFD}, {0x4003, 0x00}});
    const std::vector<int16_t> s = h.Render(256);
    for (int16_t v : s) EXPECT_TRUE(v == 15 * 256 || v == -15 * 256) << v;
}

TEST(ApuPulse, DutyDecidesTheShareOfHighSamples) {
    const double expected[4] = {28 / 32.0, 24 / 32.0, 16 / 32.0, 8 / 32.0};
    for (int duty = 0; duty < 4; ++duty) {
        SCOPED_TRACE(duty);
        ApuHarness h;
        Apply(h, {{0x4015, 0x01},
                  {0x4000, static_cast<uint8_t>(0x3F | duty << 6)},
                  {0x4002, 0x90},
                  {0x4003, 0x01}});
        const std::vector<int16_t> s = h.RenderFrames(30, false);
        const double high = static_cast<double>(std::count_if(s.begin(), s.end(),
                                                              [](int16_t v) { return v > 0; })) /
                            static_cast<double>(s.size());
        EXPECT_NEAR(high, expected[duty], 0.005);
    }
}

struct SilenceCase {
    const char* name;
    Writes writes;
    bool audible;
};

TEST(ApuPulse, SilenceRules) {
    const SilenceCase cases[] = {
        {"period 8 sounds", {{0x4002, 0x08}, {0x4003, 0x00}}, true},
        {"period 7 is silent", {{0x4002, 0x07}, {0x4003, 0x00}}, false},
        {"period 1024 without sweep or negate is silent",
         {{0x4001, 0x00}, {0x4002, 0x00}, {0x4003, 0x04}},
         false},
        {"period 1024 with negate sounds", {{0x4001, 0x08}, {0x4002, 0x00}, {0x4003, 0x04}}, true},
        {"period 1024 with sweep enabled sounds",
         {{0x4001, 0x80}, {0x4002, 0x00}, {0x4003, 0x04}},
         true},
        {"period 1023 without sweep sounds",
         {{0x4001, 0x00}, {0x4002, 0xFF}, {0x4003, 0x03}},
         true},
        {"disabled channel is silent", {{0x4002, 0x80}, {0x4003, 0x00}, {0x4015, 0x00}}, false},
        {"re-enabling does not reload the length",
         {{0x4002, 0x80}, {0x4003, 0x00}, {0x4015, 0x00}, {0x4015, 0x01}},
         false},
        {"length loads while disabled",
         {{0x4015, 0x00}, {0x4002, 0x80}, {0x4003, 0x00}, {0x4015, 0x01}},
         true},
    };
    for (const SilenceCase& sc : cases) {
        SCOPED_TRACE(sc.name);
        ApuHarness h;
        Apply(h, {{0x4015, 0x01}, {0x4000, 0xBF}});
        Apply(h, sc.writes);
        EXPECT_EQ(!Silent(h.Render(256)), sc.audible);
    }
}

struct SweepCase {
    const char* name;
    int pulse;
    uint8_t sweep;  // $4001 / $4005
    uint32_t period;
    int halfClocks;
    uint32_t expected;
};

TEST(ApuPulse, SweepMovesThePeriodOnItsDivider) {
    const SweepCase cases[] = {
        {"pulse 1 negate is ones' complement", 0, 0x89, 1000, 1, 499},
        {"pulse 2 negate subtracts", 1, 0x89, 1000, 1, 500},
        {"pulse 1 adds", 0, 0x82, 1000, 1, 1250},
        {"pulse 2 adds", 1, 0x82, 1000, 1, 1250},
        {"divider 3: unchanged after two clocks", 0, 0xA1, 1000, 2, 1000},
        {"divider 3: changed on the third", 0, 0xA1, 1000, 3, 1500},
        {"divider 1: every clock", 1, 0x81, 100, 3, 337},  // 100 -> 150 -> 225 -> 337
        {"shift 0 leaves the period", 0, 0x80, 1000, 3, 1000},
        {"sweep disabled leaves the period", 0, 0x09, 1000, 3, 1000},
    };
    for (const SweepCase& sc : cases) {
        SCOPED_TRACE(sc.name);
        ApuHarness h;
        const uint16_t base = static_cast<uint16_t>(0x4000 + 4 * sc.pulse);
        Apply(h, {{0x4015, 0x03},
                  {base, 0xBF},
                  {static_cast<uint16_t>(base + 1), sc.sweep},
                  {static_cast<uint16_t>(base + 2), static_cast<uint8_t>(sc.period)},
                  {static_cast<uint16_t>(base + 3), static_cast<uint8_t>(sc.period >> 8)}});
        for (int i = 0; i < sc.halfClocks; ++i) ClockHalfFrame(*h.c);
        EXPECT_EQ(h.c->apu.state.pulse[sc.pulse].period, sc.expected);
    }
}

TEST(ApuPulse, SweepOutOfRangeSilencesTheChannel) {
    struct Case {
        const char* name;
        uint8_t sweep;
        uint16_t period;
    } cases[] = {
        {"adding past 2047", 0x81, 1500},  // 1500 + 750
        {"negating below 8", 0x89, 10},    // 10 - 5 - 1
    };
    for (const Case& sc : cases) {
        SCOPED_TRACE(sc.name);
        ApuHarness h;
        Apply(h, {{0x4015, 0x01},
                  {0x4000, 0xBF},
                  {0x4001, sc.sweep},
                  {0x4002, static_cast<uint8_t>(sc.period)},
                  {0x4003, static_cast<uint8_t>(sc.period >> 8)}});
        EXPECT_FALSE(Silent(h.Render(184)));
        ClockHalfFrame(*h.c);
        EXPECT_TRUE(Silent(h.Render(184)));
    }
}

// The level heard after each quarter-frame clock following a $4003 write.
std::vector<int> EnvelopeLevels(uint8_t control, int clocks) {
    ApuHarness h;
    h.Write(0x4015, 0x01);
    h.Write(0x4000, control);
    h.Write(0x4002, 0x80);
    h.Write(0x4003, 0x08);  // length 254
    std::vector<int> levels;
    for (int i = 0; i < clocks; ++i) {
        ClockQuarterFrame(*h.c);
        levels.push_back(PeakLevel(h.Render(64)) / 256);
    }
    return levels;
}

TEST(ApuPulse, EnvelopeSequences) {
    EXPECT_EQ(EnvelopeLevels(0x81, 8), (std::vector<int>{15, 14, 14, 13, 13, 12, 12, 11}));
    EXPECT_EQ(EnvelopeLevels(0xA0, 17),
              (std::vector<int>{14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 15, 14}));
    EXPECT_EQ(EnvelopeLevels(0x80, 17),
              (std::vector<int>{14, 13, 12, 11, 10, 9, 8, 7, 6, 5, 4, 3, 2, 1, 0, 0, 0}));
    EXPECT_EQ(EnvelopeLevels(0x97, 4), (std::vector<int>{7, 7, 7, 7}));
}

TEST(ApuPulse, LengthCounterRunsOutUnlessHalted) {
    struct Case {
        uint8_t lengthByte;  // $4003
        int expectedHalfClocks;
    } cases[] = {{0x00, 10}, {0x08, 254}, {0x18, 2}, {0xF8, 30}, {0x10, 20}};
    for (const Case& lc : cases) {
        SCOPED_TRACE(lc.lengthByte);
        ApuHarness h;
        h.Write(0x4015, 0x01);
        h.Write(0x4000, 0x9F);
        h.Write(0x4002, 0x80);
        h.Write(0x4003, lc.lengthByte);
        int clocks = 0;
        while ((h.Status() & 1) && clocks < 300) {
            EXPECT_FALSE(Silent(h.Render(32)));
            ClockHalfFrame(*h.c);
            ++clocks;
        }
        EXPECT_EQ(clocks, lc.expectedHalfClocks);
        EXPECT_TRUE(Silent(h.Render(32)));
    }
    ApuHarness halted;
    halted.Write(0x4015, 0x01);
    halted.Write(0x4000, 0xBF);
    halted.Write(0x4002, 0x80);
    halted.Write(0x4003, 0x18);
    for (int i = 0; i < 20; ++i) ClockHalfFrame(*halted.c);
    EXPECT_EQ(halted.Status() & 1, 1);
    EXPECT_FALSE(Silent(halted.Render(32)));
}

TEST(ApuStatus, ClearingEnablesSilencesEveryToneChannelAtOnce) {
    ApuHarness h;
    h.Write(0x4015, 0x0F);
    h.Write(0x4000, 0xBF);
    h.Write(0x4002, 0x80);
    h.Write(0x4003, 0x00);
    h.Write(0x4004, 0xBF);
    h.Write(0x4006, 0x90);
    h.Write(0x4007, 0x00);
    h.Write(0x4008, 0xFF);
    h.Write(0x400A, 0x40);
    h.Write(0x400B, 0x00);
    h.Write(0x400C, 0x3F);
    h.Write(0x400E, 0x03);
    h.Write(0x400F, 0x00);
    EXPECT_EQ(h.Status(), 0x0F);
    EXPECT_FALSE(Silent(h.Render(184)));
    h.Write(0x4015, 0x00);
    EXPECT_EQ(h.Status(), 0x00);
    EXPECT_TRUE(Silent(h.Render(184)));
    h.Write(0x4015, 0x0F);
    EXPECT_EQ(h.Status(), 0x00);
    // Only the triangle's stop ramp (at most 15 steps of 4 samples) may follow.
    const std::vector<int16_t> after = h.Render(184);
    EXPECT_TRUE(Silent(std::vector<int16_t>(after.begin() + 64, after.end())));
    EXPECT_EQ(ReadApuStatus(*h.c, 0x4014), 0);
}

}  // namespace
}  // namespace quil::test
