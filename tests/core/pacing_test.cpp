#include "core/pacing.h"

#include <gtest/gtest.h>

#include <vector>

namespace quil {
namespace {

// Drives the pacer with a fake clock: each frame costs workMs of emulation, then the pacer's
// sleep is taken exactly. Returns the rates reported.
std::vector<double> PaceFrames(Pacer& p, uint32_t& now, int frames, uint32_t workMs) {
    std::vector<double> reports;
    for (int i = 0; i < frames; ++i) {
        now += workMs;
        now += PacingSleep(p, now, true);
        if (auto rate = PacingReport(p, now)) reports.push_back(*rate);
    }
    return reports;
}

TEST(Pacing, SettlesAtTheRegionFrameRate) {
    struct Case {
        bool isPal;
        double rate;
    };
    for (const Case& k : {Case{false, 60.0}, Case{true, 50.0}}) {
        Pacer p;
        uint32_t now = 5000;
        StartPacing(p, k.isPal, now);
        const auto reports = PaceFrames(p, now, 10 * static_cast<int>(k.rate), 3);
        ASSERT_GE(reports.size(), 8u);
        // Each report is taken as a frame completes, up to a millisecond early.
        for (size_t i = 2; i < reports.size(); ++i) EXPECT_NEAR(reports[i], k.rate, 0.1);
        EXPECT_NEAR(now - 5000, 10000, 20) << "ten seconds of frames take ten seconds";
    }
}

TEST(Pacing, StallDoesNotFastForward) {
    Pacer p;
    uint32_t now = 0;
    StartPacing(p, false, now);
    PaceFrames(p, now, 90, 2);
    now += 2500;  // the window was dragged
    PacingSleep(p, now, true);
    EXPECT_FALSE(PacingReport(p, now).has_value()) << "a stall resets the reference";
    // The following frames are paced normally: each one still sleeps most of its period.
    for (int i = 0; i < 30; ++i) {
        now += 2;
        const uint32_t wait = PacingSleep(p, now, true);
        EXPECT_GE(wait, 10u) << "frame " << i << " raced to catch up";
        now += wait;
        PacingReport(p, now);
    }
}

TEST(Pacing, UnlimitedSleepsOneMillisecondEveryFrame) {
    Pacer p;
    StartPacing(p, false, 0);
    for (int i = 0; i < 5; ++i) EXPECT_EQ(PacingSleep(p, 0, false), 1u);
}

}  // namespace
}  // namespace quil
