// Save-state commands through the session: who serves them and when, and a dialog that the
// emulation thread waits for never holds up the close of the game.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <mutex>
#include <optional>
#include <thread>
#include <vector>

#include "core/state_slots.h"
#include "ppu/palette.h"
#include "shell/game_session.h"
#include "shell/messages.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

struct Shown {
    std::string text;
    std::thread::id thread;
};

struct StateCommandFixture : ::testing::Test {
    // One folder per test: ctest runs tests of this fixture side by side.
    fs::path home = fs::path(::testing::TempDir()) /
                    ("quil_state_commands_test_" +
                     std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
    std::unique_ptr<GameSession> session;
    std::mutex mutex;
    std::vector<Shown> shown;

    void SetUp() override {
        fs::remove_all(home);
        fs::create_directories(home);
        MessageSink sink;
        sink.showMessage = [this](const std::string& text) {
            std::lock_guard<std::mutex> lock(mutex);
            shown.push_back({text, std::this_thread::get_id()});
        };
        sink.setStatusText = [](int, const std::string&) {};
        InstallMessageSink(sink);
        session = std::make_unique<GameSession>(home, AudioDevice{});
        InstallPalette(session->console(), true);
        const fs::path rom = home / "painter.nes";
        fs::copy_file(test::TestRomPath("pad_painter.nes"), rom);
        ASSERT_TRUE(session->OpenFile(rom.string()));
    }
    void TearDown() override {
        session.reset();
        InstallMessageSink({});
        fs::remove_all(home);
    }
    template <typename F>
    static bool WaitFor(F&& done) {
        for (int i = 0; i < 3000 && !done(); ++i) std::this_thread::sleep_for(1ms);
        return done();
    }
    std::optional<Shown> Find(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const Shown& s : shown) {
            if (s.text == text) return s;
        }
        return std::nullopt;
    }
};

TEST_F(StateCommandFixture, PausedSavesAtOnceRunningSavesOnTheEmulationThread) {
    std::atomic<int> relabels{0};
    session->slotFilesChanged = [&relabels] { ++relabels; };
    EmulationThread& thread = session->thread();

    thread.TogglePause();
    ASSERT_TRUE(WaitFor([&] { return thread.threadSuspended(); }));
    thread.Request(kRequestSaveState);
    EXPECT_TRUE(fs::exists(home / "saves" / "painter.qst")) << "written before Request returned";
    const auto paused = Find("Saved state: painter.qst");
    ASSERT_TRUE(paused);
    EXPECT_EQ(paused->thread, std::this_thread::get_id());
    EXPECT_EQ(relabels.load(), 1);

    thread.TogglePause();
    ASSERT_TRUE(SelectStateSlot(session->console(), '2'));
    thread.Request(kRequestSaveState);
    ASSERT_TRUE(WaitFor([&] { return Find("Saved state: painter.qs2").has_value(); }));
    EXPECT_NE(Find("Saved state: painter.qs2")->thread, std::this_thread::get_id())
        << "served by the emulation thread between frames";
    EXPECT_TRUE(fs::exists(home / "saves" / "painter.qs2"));
    EXPECT_EQ(relabels.load(), 2);
}

TEST_F(StateCommandFixture, ClosingDoesNotWaitForAnUnansweredDialog) {
    // The user-interface thread never gets to the dialog: the emulation thread waits for it
    // until the game is closed.
    std::atomic<bool> asked{false};
    std::function<void()> parked;
    session->postToUi = [&](std::function<void()> work) {
        parked = std::move(work);
        asked = true;
    };
    session->chooseStateFile = [](bool) { return std::string("never.qst"); };
    session->thread().Request(kRequestSaveStateAs);
    ASSERT_TRUE(WaitFor([&] { return asked.load(); }));
    session->CloseGame();
    EXPECT_FALSE(session->gameRunning());
    EXPECT_FALSE(fs::exists(home / "never.qst"));
    // The dialog that turns up late is not shown at all.
    bool shownLate = false;
    session->chooseStateFile = [&shownLate](bool) {
        shownLate = true;
        return std::string();
    };
    parked();
    EXPECT_FALSE(shownLate);
}

TEST_F(StateCommandFixture, CloseReleasesTheCartridgeAndItsRecord) {
    const Console& c = session->console();
    EXPECT_EQ(c.cheats, &session->cheats()) << "the cheat list is attached to the console";
    EXPECT_EQ(c.cart.stateFileName, "painter.qst");
    bool filtersFreed = false;
    session->releaseFilterBuffers = [&filtersFreed] { filtersFreed = true; };
    session->CloseGame();
    EXPECT_TRUE(filtersFreed);
    EXPECT_FALSE(c.cart.loaded());
    EXPECT_TRUE(c.cart.stateFileName.empty());
    EXPECT_TRUE(c.cart.romBaseName.empty());
    EXPECT_EQ(c.cart.prgBanks, 0u);
    EXPECT_EQ(c.cart.flags, 0u);
    EXPECT_TRUE(session->cheats().entries.empty());
}

}  // namespace
}  // namespace quil
