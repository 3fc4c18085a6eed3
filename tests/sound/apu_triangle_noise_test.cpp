#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "sound/apu_harness.h"

namespace quil::test {
namespace {

bool HasBothSigns(const std::vector<int16_t>& s) {
    bool pos = false, neg = false;
    for (int16_t v : s) {
        pos |= v > 0;
        neg |= v < 0;
    }
    return pos && neg;
}

// A triangle at period 100 (about 553 Hz) with the given $4008 value, started by $400B.
ApuHarness StartTriangle(uint8_t control) {
    ApuHarness h;
    h.Write(0x4015, 0x04);
    h.Write(0x4008, control);
    h.Write(0x400A, 100);
    h.Write(0x400B, 0x08);  // length 254
    return h;
}

TEST(ApuTriangle, LinearCounterWaitsThreeClocksThenCountsDown) {
    ApuHarness h = StartTriangle(0x05);  // reload 5, counter not held
    for (int clocks = 0; clocks <= 9; ++clocks) {
        SCOPED_TRACE(clocks);
        // Three clocks of hold-off, then five counted down: the eighth clock stops it.
        EXPECT_EQ(HasBothSigns(h.Render(184)), clocks < 8);
        ClockQuarterFrame(*h.c);
    }
}

TEST(ApuTriangle, ControlBitHoldsLinearAndLengthCounters) {
    ApuHarness h = StartTriangle(0x85);
    for (int i = 0; i < 600; ++i) {
        ClockQuarterFrame(*h.c);
        if (i % 2 == 0) ClockHalfFrame(*h.c);
    }
    EXPECT_TRUE(HasBothSigns(h.Render(184)));
    EXPECT_EQ(h.Status() & 0x04, 0x04);
}

TEST(ApuTriangle, LengthCounterStopsItWhenNotHeld) {
    ApuHarness h;
    h.Write(0x4015, 0x04);
    h.Write(0x4008, 0x7F);
    h.Write(0x400A, 100);
    h.Write(0x400B, 0x18);  // length 2
    ClockHalfFrame(*h.c);
    EXPECT_EQ(h.Status() & 0x04, 0x04);
    ClockHalfFrame(*h.c);
    EXPECT_EQ(h.Status() & 0x04, 0);
}

TEST(ApuTriangle, StoppedTriangleRampsToZeroOneUnitEveryFourSamples) {
    ApuHarness h = StartTriangle(0x05);
    for (int i = 0; i < 7; ++i) ClockQuarterFrame(*h.c);  // linear counter at 1
    // Stop it on a high level so the ramp is long enough to see.
    int last = 0;
    for (int i = 0; i < 200 && std::abs(last) < 10 * 256; ++i) last = h.Render(1)[0];
    ASSERT_GE(std::abs(last), 10 * 256);
    ClockQuarterFrame(*h.c);  // linear counter reaches 0
    const std::vector<int16_t> s = h.Render(100);
    const int sign = last > 0 ? 1 : -1;
    const int level = std::abs(last) / 256;
    for (int i = 0; i < 100; ++i) {
        EXPECT_EQ(s[i], sign * std::max(0, level - (i / 4 + 1)) * 256) << i;
    }
    // The next block goes on from where the ramp ended: silence.
    EXPECT_TRUE(Silent(h.Render(64)));
}

TEST(ApuTriangle, PeriodsBelowFourAreSilent) {
    for (int period = 2; period <= 5; ++period) {
        SCOPED_TRACE(period);
        ApuHarness h;
        h.Write(0x4015, 0x04);
        h.Write(0x4008, 0xFF);
        h.Write(0x400A, static_cast<uint8_t>(period));
        h.Write(0x400B, 0x00);
        EXPECT_EQ(Silent(h.Render(184)), period < 4);
    }
}

// Lengths of the runs of equal samples, without the last (cut off by the block end).
std::vector<int> RunLengths(const std::vector<int16_t>& s) {
    std::vector<int> runs;
    int run = 1;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i] == s[i - 1]) {
            ++run;
        } else {
            runs.push_back(run);
            run = 1;
        }
    }
    return runs;
}

ApuHarness StartNoise(uint8_t modeAndPeriod) {
    ApuHarness h;
    h.Write(0x4015, 0x08);
    h.Write(0x400C, 0x3F);  // length held, constant volume 15
    h.Write(0x400E, modeAndPeriod);
    h.Write(0x400F, 0x00);
    return h;
}

TEST(ApuNoise, ShiftsOncePerPeriodInOutputSamples) {
    // The register shifts every (cycles + 1) / clock x 44100 samples, the fraction dropped,
    // so every run of equal samples is a multiple of the whole-sample interval.
    struct Case {
        uint8_t index;
        int interval;
    } cases[] = {{1, 1}, {8, 6}, {12, 19}, {15, 101}};
    for (const Case& nc : cases) {
        SCOPED_TRACE(static_cast<int>(nc.index));
        ApuHarness h = StartNoise(nc.index);
        const std::vector<int16_t> s = h.RenderFrames(60, false);
        const std::vector<int> runs = RunLengths(s);
        ASSERT_GT(runs.size(), 30u);
        int shortest = 1 << 30;
        for (int r : runs) {
            EXPECT_EQ(r % nc.interval, 0) << r;
            shortest = std::min(shortest, r);
        }
        EXPECT_EQ(shortest, nc.interval);
        for (int16_t v : s) EXPECT_TRUE(v == 9 * 256 || v == -9 * 256) << v;
    }
}

TEST(ApuNoise, ShortModeRepeatsEveryNinetyThreeShiftsLongModeDoesNot) {
    for (bool shortMode : {true, false}) {
        SCOPED_TRACE(shortMode);
        ApuHarness h = StartNoise(shortMode ? 0x81 : 0x01);
        const std::vector<int16_t> s = h.Render(256);
        int mismatches = 0;
        for (size_t i = 0; i + 93 < s.size(); ++i) mismatches += s[i] != s[i + 93];
        if (shortMode) {
            EXPECT_EQ(mismatches, 0);
        } else {
            EXPECT_GT(mismatches, 20);
        }
    }
}

TEST(ApuNoise, PeriodIndexZeroIsSilent) {
    ApuHarness h = StartNoise(0x00);
    EXPECT_TRUE(Silent(h.Render(256)));
}

TEST(ApuNoise, EnvelopeDecaysFromFifteenWithoutStartFlag) {
    ApuHarness h;
    h.Write(0x4015, 0x08);
    h.Write(0x400C, 0x01);  // envelope divider 1, no loop
    h.Write(0x400E, 0x01);
    h.Write(0x400F, 0x08);
    std::vector<int> levels;
    levels.push_back(PeakLevel(h.Render(64)) / 256);
    for (int i = 0; i < 6; ++i) {
        ClockQuarterFrame(*h.c);
        levels.push_back(PeakLevel(h.Render(64)) / 256);
    }
    // Volumes 15, 14, 14, 13, 13, 12, 12 heard at 5/8 (truncated).
    EXPECT_EQ(levels, (std::vector<int>{9, 8, 8, 8, 8, 7, 7}));
}

TEST(ApuNoise, LengthCounterRunsOutUnlessHalted) {
    ApuHarness h;
    h.Write(0x4015, 0x08);
    h.Write(0x400C, 0x1F);
    h.Write(0x400E, 0x01);
    h.Write(0x400F, 0x18);  // length 2
    ClockHalfFrame(*h.c);
    EXPECT_FALSE(Silent(h.Render(64)));
    ClockHalfFrame(*h.c);
    EXPECT_TRUE(Silent(h.Render(64)));
    EXPECT_EQ(h.Status() & 0x08, 0);
}

}  // namespace
}  // namespace quil::test
