#include "core/emulation_thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

#include "core/bus.h"

namespace quil {
namespace {

using namespace std::chrono_literals;

// A console with nothing but RAM: the CPU runs whatever zeros it finds, which is all a test of
// the thread's control flow needs.
struct ThreadFixture : ::testing::Test {
    std::unique_ptr<Console> c = std::make_unique<Console>();
    std::atomic<int> frames{0};
    std::atomic<int> served{0};
    std::atomic<uint32_t> servedBits{0};
    std::thread::id servedOn;

    EmulationHost Host() {
        EmulationHost h;
        h.presentFrame = [this](Console&) { ++frames; };
        h.serveStateRequest = [this](Console&, uint32_t bits) {
            servedOn = std::this_thread::get_id();
            servedBits = bits;
            ++served;
        };
        h.sleepMs = [](uint32_t) {};
        return h;
    }

    void SetUp() override { InstallBusHandlers(*c, true); }

    template <typename F>
    static bool WaitFor(F&& done) {
        for (int i = 0; i < 2000 && !done(); ++i) std::this_thread::sleep_for(1ms);
        return done();
    }
};

TEST_F(ThreadFixture, PauseStepAndStateRequestsWhilePaused) {
    EmulationThread t(*c, Host());
    t.limitFps = false;
    t.Start();
    ASSERT_TRUE(WaitFor([&] { return frames > 3; }));

    t.TogglePause();
    ASSERT_TRUE(WaitFor([&] { return t.threadSuspended(); }));
    const int pausedAt = frames;
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(frames, pausedAt) << "a paused thread runs no frames";

    t.Step();
    ASSERT_TRUE(WaitFor([&] { return frames == pausedAt + 1 && t.threadSuspended(); }));
    std::this_thread::sleep_for(20ms);
    EXPECT_EQ(frames, pausedAt + 1) << "step runs exactly one frame";

    // A save requested while paused is served at once, on the requesting thread.
    t.Request(kRequestSaveState);
    EXPECT_EQ(served, 1);
    EXPECT_EQ(servedBits, kRequestSaveState);
    EXPECT_EQ(servedOn, std::this_thread::get_id());
    EXPECT_EQ(t.requestWord() & kStateRequests, 0u);

    t.TogglePause();
    ASSERT_TRUE(WaitFor([&] { return frames > pausedAt + 3; }));
    t.Stop();
    EXPECT_FALSE(t.running());
}

TEST_F(ThreadFixture, StateRequestWhileRunningIsServedByTheThreadBetweenFrames) {
    EmulationThread t(*c, Host());
    t.limitFps = false;
    t.Start();
    ASSERT_TRUE(WaitFor([&] { return frames > 1; }));
    t.Request(kRequestRestoreState);
    ASSERT_TRUE(WaitFor([&] { return served == 1; }));
    EXPECT_NE(servedOn, std::this_thread::get_id());
    EXPECT_EQ(servedBits, kRequestRestoreState);
    t.Stop();
}

TEST_F(ThreadFixture, FocusPausesOnlyWhenAskedAndOutsideNetplay) {
    EmulationThread t(*c, Host());
    t.limitFps = false;
    t.Start();
    t.FocusLost(false, false);
    t.FocusLost(true, true);
    EXPECT_EQ(t.requestWord() & kRequestPause, 0u);
    t.FocusLost(true, false);
    ASSERT_TRUE(WaitFor([&] { return t.threadSuspended(); }));
    t.FocusGained();
    const int resumedAt = frames;
    ASSERT_TRUE(WaitFor([&] { return frames > resumedAt + 2; }));
    t.Stop();
}

}  // namespace
}  // namespace quil
