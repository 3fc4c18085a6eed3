// Quick slots and the state requests: file names per slot, the slot menu labels, quick save and
// restore with their messages, the Save As... and Restore from... dialogs, and the requests
// served by the emulation thread while it is paused.
#include "core/state_requests.h"

#include <gtest/gtest.h>
#include <sys/time.h>

#include <chrono>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "core/emulation_thread.h"
#include "core/rom_loader.h"
#include "core/state_slots.h"
#include "support/cartridge_fixtures.h"
#include "support/test_consoles.h"

namespace quil::test {
namespace {

namespace fs = std::filesystem;

// Each host callback records what it is given, so a test can check which output channel a request
// used.
struct StateRequests : ::testing::Test {
    TempDir dir;
    std::unique_ptr<Console> c = std::make_unique<Console>();
    std::vector<std::string> messages;  // ShowMessage
    std::vector<std::string> status;    // status field 0
    int refreshes = 0;
    // An empty path stands for Cancel in both dialogs.
    std::string dialogPath;  // what the next dialog returns ("" = Cancel)
    StateRequestHost host;

    void SetUp() override {
        // The folder is not created here; the first quick save produces saves/Game.qst in it.
        c->saveFolder = dir.Path("saves");
        host.showMessage = [this](const std::string& text) { messages.push_back(text); };
        host.setStatusText = [this](const std::string& text) { status.push_back(text); };
        host.refreshSlotMenu = [this] { ++refreshes; };
        host.chooseStateToSave = [this] { return dialogPath; };
        host.chooseStateToRestore = [this] { return dialogPath; };
    }

    // Writes a ROM named Game.nes and loads it without applying patches; state file names come
    // from "Game".
    bool Open() {
        const std::string path = dir.Path("Game.nes");
        WriteFile(path, MakeImage({0, 2, 1}));
        RomLoadHost load;
        load.applyIps = false;
        return LoadRomFile(*c, load, path, true);
    }
};

TEST_F(StateRequests, SlotsRenameTheStateFile) {
    EXPECT_FALSE(SelectStateSlot(*c, '3')) << "no game loaded: nothing happens";
    ASSERT_TRUE(Open());
    EXPECT_EQ(c->cart.stateFileName, "Game.qst");
    EXPECT_EQ(SelectedStateSlot(*c), 0);
    // Digit '3' selects slot index 4 and extension .qs3. Index 0 is the default slot with .qst, so
    // digits 0..9 are indices 1..10.
    EXPECT_EQ(SelectStateSlot(*c, '3'), "Save state slot: 3");
    EXPECT_EQ(c->cart.stateFileName, "Game.qs3");
    EXPECT_EQ(SelectedStateSlot(*c), 4);
    // An unknown character changes neither the slot nor the file name.
    EXPECT_FALSE(SelectStateSlot(*c, 'x'));
    EXPECT_EQ(c->cart.stateFileName, "Game.qs3");
    // 't' returns to the default slot, shown as '~'.
    EXPECT_EQ(SelectStateSlot(*c, 't'), "Save state slot: ~");
    EXPECT_EQ(c->cart.stateFileName, "Game.qst");
    // Every slot index must survive the conversion to its character and back.
    for (int i = 0; i < kStateSlotCount; ++i) EXPECT_EQ(SlotIndex(SlotCharacter(i)), i);
}

TEST_F(StateRequests, QuickSaveAndRestoreInTheSelectedSlot) {
    ASSERT_TRUE(Open());
    c->ram[0x10] = 0x42;
    ServeStateRequest(*c, kRequestSaveState, host);
    EXPECT_TRUE(fs::exists(dir.Path("saves/Game.qst")));
    EXPECT_EQ(messages.back(), "Saved state: Game.qst");
    EXPECT_EQ(refreshes, 1);

    SelectStateSlot(*c, '3');
    c->ram[0x10] = 0x43;
    ServeStateRequest(*c, kRequestSaveState, host);
    EXPECT_TRUE(fs::exists(dir.Path("saves/Game.qs3")));
    EXPECT_EQ(messages.back(), "Saved state: Game.qs3");

    // Each slot keeps its own value: the default slot holds 0x42 and slot 3 holds 0x43.
    c->ram[0x10] = 0;
    ServeStateRequest(*c, kRequestRestoreState, host);
    EXPECT_EQ(messages.back(), "Loaded state: Game.qs3");
    EXPECT_EQ(c->ram[0x10], 0x43);
    SelectStateSlot(*c, 't');
    ServeStateRequest(*c, kRequestRestoreState, host);
    EXPECT_EQ(c->ram[0x10], 0x42);

    SelectStateSlot(*c, '7');
    ServeStateRequest(*c, kRequestRestoreState, host);
    // A missing slot file leaves RAM as it was. The menu refresh count stays 2 because restores do
    // not relabel it.
    EXPECT_EQ(messages.back(), "State not found or invalid: Game.qs7");
    EXPECT_EQ(c->ram[0x10], 0x42);
    EXPECT_EQ(refreshes, 2) << "only saves relabel the menu";
    EXPECT_TRUE(status.empty());
}

TEST_F(StateRequests, InvalidAndUnwritableQuickSlots) {
    ASSERT_TRUE(Open());
    fs::create_directories(dir.Path("saves"));
    // A file with the wrong header is reported as invalid, and RAM keeps 0x55.
    WriteFile(dir.Path("saves/Game.qst"), {'N', 'O', 'P', 'E', 1, 2, 3});
    c->ram[0x10] = 0x55;
    ServeStateRequest(*c, kRequestRestoreState, host);
    EXPECT_EQ(messages.back(), "State not found or invalid: Game.qst");
    EXPECT_EQ(c->ram[0x10], 0x55);

    // A plain file stands where the saves folder's parent should be, so the folder cannot be
    // created and the save fails.
    WriteFile(dir.Path("blocker"), {1});
    c->saveFolder = dir.Path("blocker/saves");
    ServeStateRequest(*c, kRequestSaveState, host);
    EXPECT_EQ(messages.back(), "Unable to save state: Game.qst");
}

TEST_F(StateRequests, DialogsReportWithTheFileTitle) {
    ASSERT_TRUE(Open());
    c->ram[0x20] = 0x77;
    dialogPath = dir.Path("My state.qst");
    ServeStateRequest(*c, kRequestSaveStateAs, host);
    // Dialog results go to status field 0 and show only the file name, not the full path.
    EXPECT_EQ(status.back(), "Saved state: My state.qst");
    c->ram[0x20] = 0;
    ServeStateRequest(*c, kRequestRestoreFrom, host);
    EXPECT_EQ(status.back(), "Loaded state: My state.qst");
    EXPECT_EQ(c->ram[0x20], 0x77);

    // The parent folder does not exist, so the save fails and the restore finds nothing.
    dialogPath = dir.Path("nowhere/x.qst");
    ServeStateRequest(*c, kRequestSaveStateAs, host);
    EXPECT_EQ(status.back(), "Unable to save state: x.qst");
    ServeStateRequest(*c, kRequestRestoreFrom, host);
    EXPECT_EQ(status.back(), "State not found or invalid: x.qst");

    const size_t shown = status.size();
    dialogPath.clear();
    // Both dialog bits in one call; with Cancel neither shows anything.
    ServeStateRequest(*c, kRequestSaveStateAs | kRequestRestoreFrom, host);
    EXPECT_EQ(status.size(), shown) << "Cancel shows nothing";
    EXPECT_TRUE(messages.empty()) << "dialog results go to the status field only";
    EXPECT_EQ(refreshes, 0);
}

TEST_F(StateRequests, NothingWithoutAGame) {
    dialogPath = dir.Path("x.qst");
    // With no game loaded, every request bit is ignored, and the dialog path is never written.
    ServeStateRequest(*c, kStateRequests, host);
    EXPECT_TRUE(messages.empty());
    EXPECT_TRUE(status.empty());
    EXPECT_FALSE(fs::exists(dialogPath));
}

TEST_F(StateRequests, SlotMenuLabelsCarryTheTimesOfExistingFiles) {
    // Before any game is loaded the labels carry no times: index 0 is Default, indices 1..10 are
    // slots 0..9.
    const auto plain = SlotMenuLabels(*c, true);
    EXPECT_EQ(plain[0], "Default");
    EXPECT_EQ(plain[1], "Slot 0");
    EXPECT_EQ(plain[10], "Slot 9");

    ASSERT_TRUE(Open());
    fs::create_directories(dir.Path("saves"));
    const time_t when = 1700000000;
    for (const char* name : {"Game.qst", "Game.qs4"}) {
        const std::string path = dir.Path(std::string("saves/") + name);
        WriteFile(path, {0});
        // Sets the access and modification times of both files to the same fixed instant.
        const struct timeval times[2] = {{when, 0}, {when, 0}};
        ASSERT_EQ(utimes(path.c_str(), times), 0);
    }
    std::tm local{};
    localtime_r(&when, &local);
    char stamp[32];
    // The expected stamp is the same instant formatted in local time. Labels join name and stamp
    // with a tab.
    std::strftime(stamp, sizeof stamp, "%Y-%m-%d %H:%M:%S", &local);

    const auto labels = SlotMenuLabels(*c, true);
    EXPECT_EQ(labels[0], std::string("Default\t") + stamp);
    EXPECT_EQ(labels[5], std::string("Slot 4\t") + stamp);
    EXPECT_EQ(labels[1], "Slot 0");
    EXPECT_EQ(labels[10], "Slot 9");
    // false drops the times from the labels.
    EXPECT_EQ(SlotMenuLabels(*c, false)[0], "Default");
}

TEST_F(StateRequests, ThePausedEmulationThreadServesRequestsAtOnce) {
    const std::string rom = dir.Path("Busy.nes");
    fs::copy_file(TestRomPath("state_nrom.nes"), rom);
    RomLoadHost load;
    load.applyIps = false;
    ASSERT_TRUE(LoadRomFile(*c, load, rom, true));

    EmulationHost emulation;
    emulation.serveStateRequest = [this](Console& console, uint32_t bits) {
        ServeStateRequest(console, bits, host);
    };
    // A no-op sleep and no frame limit keep the thread from waiting between frames.
    emulation.sleepMs = [](uint32_t) {};
    EmulationThread thread(*c, emulation);
    thread.limitFps = false;
    thread.Start();
    thread.TogglePause();
    // Waits up to about two seconds for the pause to take effect.
    for (int i = 0; i < 2000 && !thread.threadSuspended(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    ASSERT_TRUE(thread.threadSuspended());
    // The message is checked straight after Request with no wait, so a suspended thread has served
    // the request by the time Request returns.
    thread.Request(kRequestSaveState);
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Saved state: Busy.qst");
    thread.Request(kRequestRestoreState);
    EXPECT_EQ(messages.back(), "Loaded state: Busy.qst");
    // Served state bits are cleared from the request word.
    EXPECT_EQ(thread.requestWord() & kStateRequests, 0u);
    thread.Stop();
}

}  // namespace
}  // namespace quil::test
