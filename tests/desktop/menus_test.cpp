// The main menu as built in the window: its items, ids and keys against the menu table, the
// enabling in each state of the program, and the commands driven by keys and by the menu.
#include <gtest/gtest.h>

#include <QAction>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QMenu>
#include <QMenuBar>
#include <QRadioButton>
#include <QRegularExpression>
#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <thread>

#include "core/state_slots.h"
#include "desktop/app/main_window.h"
#include "desktop/dialogs/video_options_dialog.h"
#include "desktop/qt_test_app.h"
#include "desktop/shown_main_window.h"
#include "desktop/typed_keys.h"
#include "nsf/nsf_screen.h"
#include "nsf/nsf_test_support.h"
#include "platform/home_folder.h"
#include "ppu/palette.h"
#include "shell/menu_table.h"
#include "shell/messages.h"
#include "support/cartridge_fixtures.h"
#include "support/menu_outline.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;

// The menu bar written out as the table test writes the table.
void OutlineOf(QMenu* menu, const std::string& path, std::vector<std::string>& lines) {
    // Each action becomes one line prefixed by the path of menu titles above it, so the result can
    // be compared line for line with the outline built from the table.
    for (QAction* a : menu->actions()) {
        if (a->isSeparator()) {
            // A separator carries no text or id, so it is recorded as the bare marker after the
            // path.
            lines.push_back(path + "---");
        } else if (a->menu()) {
            const std::string title = a->menu()->title().toStdString();
            // A submenu line ends in "/" and its own items follow it at once with the longer
            // prefix, so nesting order is kept, for example "&Options/" and then
            // "&Options/&Kaillera...=40154".
            lines.push_back(path + title + "/");
            OutlineOf(a->menu(), path + title + "/", lines);
        } else {
            // A plain item records its text and the command id held in the action's data; an
            // action without data gives 0 from toInt.
            lines.push_back(path + a->text().toStdString() + "=" +
                            std::to_string(a->data().toInt()));
        }
    }
}

// Walks the top-level bar in its shown order, giving each menu title its own line before its
// contents, in the same form OutlineOf writes for submenus.
std::vector<std::string> BuiltOutline(QMenuBar* bar) {
    std::vector<std::string> lines;
    for (QAction* a : bar->actions()) {
        // Bar actions that open no menu have no place in the table's outline and are skipped.
        if (!a->menu()) continue;
        const std::string title = a->menu()->title().toStdString();
        lines.push_back(title + "/");
        OutlineOf(a->menu(), title + "/", lines);
    }
    return lines;
}

// The table's outline with the items the start-up leaves out.
std::vector<std::string> TableOutline(bool netplayClient) {
    // The filter decides per table entry: entries removed at start-up are always dropped, and
    // netplay-only entries stay only when the window is built with a netplay client.
    return test::MenuOutline([netplayClient](const MenuEntry& e) {
        if (e.role == MenuEntryRole::kRemovedAtStartup) return false;
        return e.role != MenuEntryRole::kNeedsNetplay || netplayClient;
    });
}

// Each test gets a fresh home folder, a GameSession rooted there and a shown main window; tests
// that need other start-up options rebuild the window with Make over the same session.
struct MenuFixture : ::testing::Test {
    // One folder per test: ctest runs tests of this fixture side by side.
    test::TempDir homeDir;
    fs::path home = homeDir.root();
    // The session outlives every window made by Make, since each window is built from *session.
    std::unique_ptr<GameSession> session;
    std::unique_ptr<MainWindow> window;

    void SetUp() override {
        test::TestApplication();
        session = std::make_unique<GameSession>(home, AudioDevice{});
        // A palette is installed on the console before any window exists, so every window shows
        // pictures in colour.
        InstallPalette(session->console(), true);
        // The default window has a netplay client, so the netplay-only items are present.
        Make(CommandLine{}, true);
    }
    void TearDown() override {
        // The window is destroyed before the session it was built from; destroying it is also what
        // writes the settings file, as MenuChoicesReachTheSettingsFileOnlyAtExit shows.
        window.reset();
        session.reset();
    }
    void Make(CommandLine commandLine, bool netplayClient) {
        // The old window goes first, so it has written its settings and released the session
        // before the new one reads them.
        window.reset();
        window = test::ShowMainWindow(*session, commandLine, netplayClient);
        // Activation and a pump let typed keys reach the new window instead of a stale focus.
        window->activateWindow();
        test::PumpEvents();
    }
    // Pumps events until the condition holds (bounded).
    template <typename F>
    static bool PumpUntil(F&& done) {
        // At most 3000 rounds with a 1 ms sleep each, so a wait gives up after roughly three
        // seconds or more.
        for (int i = 0; i < 3000; ++i) {
            QApplication::processEvents();
            if (done()) return true;
            std::this_thread::sleep_for(1ms);
        }
        // One last check after the bound, so a condition that became true during the final sleep
        // still counts.
        return done();
    }
    // A key typed at the window the way the window system delivers it (shortcuts first).
    void Type(int key, Qt::KeyboardModifiers mods = Qt::NoModifier, const QString& text = {}) {
        test::TypeKey(window.get(), key, mods, text);
        test::PumpEvents();
    }
    // Looks an action up by command id through the window's menu; it gives nullptr for items the
    // window removed, as the debugger check in ExpectEnabling relies on.
    QAction* Action(int id) { return window->menu().action(id); }
    std::string Painter() {
        // The ROM is copied into the home folder so its saves, named after the file's stem, land
        // under home/saves as painter.qst and so on.
        const fs::path path = home / "painter.nes";
        fs::copy_file(test::TestRomPath("pad_painter.nes"), path,
                      fs::copy_options::overwrite_existing);
        return path.string();
    }
    std::string Music() {
        // A three-song NSF file is built in memory and written as raw bytes, so no music file
        // needs to ship with the tests.
        test::NsfBuilder nsf;
        nsf.totalSongs = 3;
        const auto bytes = nsf.Bytes();
        const fs::path path = home / "music.nsf";
        std::ofstream(path, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
        return path.string();
    }
    // Checks every command the enabling table lists for the given state against the built actions;
    // movieOpen is passed on to the table as well.
    void ExpectEnabling(uint32_t state, const char* what, bool movieOpen = false) {
        std::map<int, bool> want;
        // Ids are gathered into a map first, so a command listed twice is checked once, with its
        // last listed value, in ascending id order.
        for (const auto& [id, on] : MenuEnabling(state, movieOpen)) want[id] = on;
        for (const auto& [id, on] : want) {
            QAction* a = Action(id);
            // The table still lists the debugger, but the window removes that item, so here it
            // must be absent instead of enabled or disabled.
            if (id == kCmdDebugger) {
                EXPECT_EQ(a, nullptr) << "the debugger item is removed";
                continue;
            }
            ASSERT_NE(a, nullptr) << id;
            EXPECT_EQ(a->isEnabled(), on) << what << ": command " << id;
        }
    }
    // True once the emulation thread has actually stopped, which comes after the pause command
    // returns, so tests wait for it with PumpUntil.
    bool Suspended() { return session->thread().threadSuspended(); }
    fs::path Saves() { return home / "saves"; }
};

TEST_F(MenuFixture, TheBuiltMenuBarIsTheTable) {
    // The fixture's window was built with a netplay client, so it must match the outline that
    // keeps the netplay items.
    EXPECT_EQ(BuiltOutline(window->menuBar()), TableOutline(true));
    Make(CommandLine{}, false);
    const auto outline = BuiltOutline(window->menuBar());
    EXPECT_EQ(outline, TableOutline(false));
    // Checks by text and id that the netplay item is gone, not only that the two outlines match.
    EXPECT_EQ(std::count(outline.begin(), outline.end(), "&Options/&Kaillera...=40154"), 0)
        << "no netplay client: no Kaillera item";
    EXPECT_NE(window->menu().recentFilesMenu(), nullptr);
    EXPECT_EQ(window->menu().recentFilesMenu()->title(), "&Recent");
    EXPECT_EQ(window->menu().recentDirsMenu()->title(), "Recent Directories");
}

TEST_F(MenuFixture, ShortcutsAreTheAcceleratorTable) {
    // Both settings of -disablestatekeys are checked, each on a freshly built window.
    for (const bool disable : {false, true}) {
        CommandLine commandLine;
        commandLine.disableStateKeys = disable;
        Make(commandLine, true);
        // The accelerator table in use depends on the flag, and each item's shortcuts must equal
        // its keys there, in the same order.
        const auto table = AcceleratorsInUse(disable);
        for (const MenuEntry& e : MainMenuEntries()) {
            if (e.kind != MenuEntryKind::kItem || e.id == kCmdDebugger) continue;
            QAction* a = Action(e.id);
            ASSERT_NE(a, nullptr) << e.text;
            QList<QKeySequence> want;
            // Each key string is parsed by Qt the same way the window would parse it, so the list
            // comparison is exact.
            for (std::string_view key : AcceleratorKeys(table, e.id)) {
                want.push_back(QKeySequence::fromString(QString::fromLatin1(key)));
            }
            EXPECT_EQ(a->shortcuts(), want) << e.text << (disable ? " -disablestatekeys" : "");
        }
        EXPECT_EQ(Action(kCmdSaveState)->shortcut(), QKeySequence(Qt::Key_F5));
        EXPECT_EQ(Action(kCmdPause)->shortcuts(),
                  (QList<QKeySequence>{QKeySequence(Qt::Key_F2), QKeySequence(Qt::Key_Pause)}));
        EXPECT_EQ(
            Action(kCmdClose)->shortcuts(),
            (QList<QKeySequence>{QKeySequence(Qt::Key_F12), QKeySequence(Qt::Key_Backspace)}));
        EXPECT_EQ(Action(kCmdFullscreen)->shortcut(), QKeySequence(Qt::ALT | Qt::Key_Return));
        EXPECT_EQ(Action(kCmdCheats)->shortcut(), QKeySequence(Qt::CTRL | Qt::Key_C));
        EXPECT_EQ(Action(kSlotCommands[0])->shortcut(), QKeySequence(Qt::Key_QuoteLeft));
        // Slot 3's digit key exists only when state keys are enabled; its label stays "Slot 3"
        // either way.
        EXPECT_EQ(Action(kSlotCommands[4])->shortcut().isEmpty(), disable) << "Slot 3";
        EXPECT_EQ(Action(kSlotCommands[4])->text(), "Slot 3");
    }
}

TEST_F(MenuFixture, ChecksAtStartFollowTheSettings) {
    // kSlotCommands[0] is the Default slot and index n+1 is Slot n, so [4] is Slot 3 throughout
    // these tests.
    EXPECT_TRUE(Action(kSlotCommands[0])->isChecked());
    EXPECT_TRUE(Action(kCmdLimitFps)->isChecked());
    EXPECT_FALSE(Action(kCmdPause)->isChecked());
    EXPECT_TRUE(Action(kCmdAudioEnabled)->isChecked()) << "default options: audio on";
    EXPECT_FALSE(Action(kCmdStereo)->isChecked());
    EXPECT_TRUE(Action(kCmdRegionAutomatic)->isChecked());
    EXPECT_FALSE(Action(kCmdRegionNtsc)->isChecked());

    // Region field 1 checks PAL; this also turns stereo on and audio off, starting from the
    // default options.
    session->settings.options2 = WithOptionField(kDefaultOptions, kOptionRegion, 1) | kOptionStereo;
    session->settings.options2 &= ~kOptionAudioEnabled;
    // The checks are read from settings only when a window is built, hence the rebuild.
    Make(CommandLine{}, true);
    EXPECT_TRUE(Action(kCmdRegionPal)->isChecked());
    EXPECT_FALSE(Action(kCmdRegionAutomatic)->isChecked());
    EXPECT_FALSE(Action(kCmdAudioEnabled)->isChecked());
    EXPECT_TRUE(Action(kCmdStereo)->isChecked());
}

TEST_F(MenuFixture, EnablingInEveryProgramState) {
    // With no game the movie Stop item is disabled, since no movie file is open yet.
    ExpectEnabling(kStateNoGame, "no game");
    EXPECT_FALSE(Action(kCmdMovieStop)->isEnabled());

    ASSERT_TRUE(window->OpenFile(QString::fromStdString(Painter())));
    ExpectEnabling(kStateGame, "cartridge");

    // Netplay is switched on and off only to see the enabling change; the game itself stays
    // loaded.
    window->SetNetplayActive(1);
    ExpectEnabling(kStateGame | kStateNetplay, "netplay cartridge");
    window->SetNetplayActive(0);

    ASSERT_TRUE(window->OpenFile(QString::fromStdString(Music())));
    EXPECT_TRUE(session->nsfPlaying());
    ExpectEnabling(kStateGame | kStateNsf, "NSF");

    // The movie hook is replaced so the window believes a movie file is open, giving the "closed"
    // state with movieOpen true.
    window->movieFileOpen = [] { return true; };
    window->HandleCommand(kCmdClose);
    ExpectEnabling(kStateNoGame, "closed", true);
    EXPECT_FALSE(Action(kCmdMovieRecord)->isEnabled()) << "a movie file is open";
    EXPECT_TRUE(Action(kCmdMovieStop)->isEnabled());
}

TEST_F(MenuFixture, F5WhilePausedWritesAtOnceAndTheSlotMenuShowsTheTime) {
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(Painter())));
    EXPECT_EQ(Action(kSlotCommands[0])->text(), "Default") << "no state file yet";
    // F1 resets the game, and the message shows in status field 0.
    Type(Qt::Key_F1);
    EXPECT_EQ(window->statusField(0), "Emulation reset.");

    Type(Qt::Key_F2);
    EXPECT_TRUE(Action(kCmdPause)->isChecked());
    EXPECT_TRUE(Action(kCmdStep)->isEnabled());
    EXPECT_EQ(window->statusField(0), "Emulation paused.");
    // The pause is taken by the emulation thread only at its own pace, so the suspension is
    // awaited.
    ASSERT_TRUE(PumpUntil([&] { return Suspended(); }));
    // Field 1 shows the frame rate while running and is cleared once paused.
    EXPECT_TRUE(PumpUntil([&] { return window->statusField(1).isEmpty(); }))
        << "no frame rate while paused";

    Type(Qt::Key_F5);
    // While paused the save runs on this thread, so the file already exists when the key returns,
    // without pumping.
    EXPECT_TRUE(fs::exists(Saves() / "painter.qst")) << "written before the key returned";
    EXPECT_EQ(window->statusField(0), "Saved state: painter.qst");
    // After a save the slot label gains a tab and the file's date and time, for example
    // "Default\t2020-01-02 03:04:05".
    const QRegularExpression timed(R"(^Default\t\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$)");
    EXPECT_TRUE(PumpUntil([&] { return timed.match(Action(kSlotCommands[0])->text()).hasMatch(); }))
        << Action(kSlotCommands[0])->text().toStdString();
    // Slot 0 has no file, so its label stays plain.
    EXPECT_EQ(Action(kSlotCommands[1])->text(), "Slot 0");

    // Slot 3 by its digit key, then F5 saves there.
    Type(Qt::Key_3, Qt::NoModifier, "3");
    // The digit moves the check mark to exactly one slot.
    EXPECT_TRUE(Action(kSlotCommands[4])->isChecked());
    EXPECT_FALSE(Action(kSlotCommands[0])->isChecked());
    EXPECT_EQ(window->statusField(0), "Save state slot: 3");
    Type(Qt::Key_F5);
    EXPECT_TRUE(fs::exists(Saves() / "painter.qs3"));
    // Slot 3 saves to painter.qs3 and its label gains the time, as Default's did.
    EXPECT_TRUE(PumpUntil([&] { return Action(kSlotCommands[4])->text().startsWith("Slot 3\t"); }));

    // F7 restores at once as well.
    Type(Qt::Key_F7);
    EXPECT_EQ(window->statusField(0), "Loaded state: painter.qs3");

    // Running: the emulation thread writes it at its next frame end.
    Type(Qt::Key_F2);
    EXPECT_FALSE(Action(kCmdPause)->isChecked());
    EXPECT_FALSE(Action(kCmdStep)->isEnabled());
    EXPECT_EQ(window->statusField(0), "Emulation resumed.");
    Type(Qt::Key_1, Qt::NoModifier, "1");
    Type(Qt::Key_F5);
    // While running, the thread writes the file at a frame end, so both the file and the message
    // must be awaited.
    EXPECT_TRUE(PumpUntil([&] { return fs::exists(Saves() / "painter.qs1"); }));
    EXPECT_TRUE(PumpUntil([&] { return window->statusField(0) == "Saved state: painter.qs1"; }));
    EXPECT_TRUE(PumpUntil([&] { return Action(kSlotCommands[2])->text().startsWith("Slot 1\t"); }));

    // "`" goes back to the Default slot.
    Type(Qt::Key_QuoteLeft, Qt::NoModifier, "`");
    EXPECT_TRUE(Action(kSlotCommands[0])->isChecked());
    // The Default slot is named "~" in the status message.
    EXPECT_TRUE(PumpUntil([&] { return window->statusField(0) == "Save state slot: ~"; }));

    // Close: no game, plain labels, Default checked; field 0 then shows the folder the
    // browser lists.
    Type(Qt::Key_3, Qt::NoModifier, "3");
    // Slot 3 is chosen first, so the check afterwards shows that closing puts the mark back on
    // Default.
    Type(Qt::Key_F12);
    EXPECT_FALSE(session->gameLoaded());
    // With no game, the labels lose their times.
    EXPECT_EQ(Action(kSlotCommands[4])->text(), "Slot 3");
    EXPECT_TRUE(Action(kSlotCommands[0])->isChecked());
    EXPECT_TRUE(PumpUntil([&] {
        return window->statusField(0) == QString::fromStdString(session->settings.browserFolder);
    }));
    EXPECT_TRUE(window->statusField(1).isEmpty());
    // Without a game a slot key changes nothing, not even the mark.
    window->HandleCommand(kSlotCommands[6]);
    EXPECT_TRUE(Action(kSlotCommands[0])->isChecked());
    EXPECT_FALSE(Action(kSlotCommands[6])->isChecked());
}

TEST_F(MenuFixture, DisableStateKeysLeavesTheMenuItemsWorking) {
    CommandLine commandLine;
    commandLine.disableStateKeys = true;
    Make(commandLine, true);
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(Painter())));
    Type(Qt::Key_3, Qt::NoModifier, "3");
    // With state keys disabled, the digit reaches the game as an ordinary key and the slot stays
    // Default.
    EXPECT_TRUE(Action(kSlotCommands[0])->isChecked()) << "the digit is a plain key now";
    // The menu item selects Slot 3 even though its key no longer does.
    Action(kSlotCommands[4])->trigger();
    EXPECT_TRUE(Action(kSlotCommands[4])->isChecked());
    Type(Qt::Key_QuoteLeft, Qt::NoModifier, "`");
    // The "`" key still returns to Default under -disablestatekeys.
    EXPECT_TRUE(Action(kSlotCommands[0])->isChecked());
}

TEST_F(MenuFixture, StateDialogsWithTheirFiltersWhileRunningAndPaused) {
    std::vector<FileDialogRequest> asked;
    fs::path answer = home / "mine.qst";
    // The file dialog is replaced: each request is recorded and the current value of answer is
    // returned, so clearing answer later acts as a cancelled dialog.
    window->chooseFile = [&](const FileDialogRequest& r) {
        asked.push_back(r);
        return QString::fromStdString(answer.string());
    };
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(Painter())));

    // Running: the thread asks for the file between frames; the dialog runs on this thread.
    window->HandleCommand(kCmdSaveStateAs);
    // While running, the save is only finished after events are pumped, so the message is awaited
    // before checking the request.
    ASSERT_TRUE(PumpUntil([&] { return window->statusField(0) == "Saved state: mine.qst"; }));
    EXPECT_TRUE(fs::exists(answer));
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(asked[0].filterName, "Quil save state (*.qst)");
    EXPECT_EQ(asked[0].patterns, "*.qst");
    EXPECT_EQ(asked[0].defaultSuffix, "qst");

    // Paused: served at once.
    window->HandleCommand(kCmdPause);
    ASSERT_TRUE(PumpUntil([&] { return Suspended(); }));
    // Once suspended, the restore is served on this thread at once, so the status is checked
    // without waiting.
    window->HandleCommand(kCmdRestoreStateFrom);
    EXPECT_EQ(window->statusField(0), "Loaded state: mine.qst");
    ASSERT_EQ(asked.size(), 2u);
    EXPECT_FALSE(asked[1].save);
    // Restoring accepts the Default file and slots 0 to 4; saving asked for *.qst only.
    EXPECT_EQ(asked[1].patterns, "*.qst;*.qs0;*.qs1;*.qs2;*.qs3;*.qs4");

    // Cancelled: no message.
    answer.clear();
    window->SetStatusField(0, "before");
    window->HandleCommand(kCmdSaveStateAs);
    // Still paused, so the command finished synchronously; the earlier text surviving shows that
    // no message was written.
    EXPECT_EQ(window->statusField(0), "before");
}

TEST_F(MenuFixture, PauseStepResetLimitAndRegion) {
    // With no game the region can be changed, and it goes straight into the options.
    window->HandleCommand(kCmdRegionPal);
    EXPECT_TRUE(Action(kCmdRegionPal)->isChecked());
    EXPECT_EQ(OptionField(session->settings.options2, kOptionRegion), 1u);
    // Choosing the checked region again does not clear it, as with a radio group.
    window->HandleCommand(kCmdRegionPal);
    EXPECT_TRUE(Action(kCmdRegionPal)->isChecked()) << "the checked region stays";

    ASSERT_TRUE(window->OpenFile(QString::fromStdString(Painter())));
    // The loaded cartridge took its region, 1, from the setting.
    EXPECT_EQ(session->console().cart.region, 1u) << "PAL from the setting";
    // A region change while a game is loaded is ignored: neither the mark nor the option moves.
    window->HandleCommand(kCmdRegionNtsc);
    EXPECT_TRUE(Action(kCmdRegionPal)->isChecked()) << "grayed while a game is loaded";
    EXPECT_EQ(OptionField(session->settings.options2, kOptionRegion), 1u);

    // F4 toggles the frame limit, both the check mark and the session's state.
    Type(Qt::Key_F4);
    EXPECT_FALSE(Action(kCmdLimitFps)->isChecked());
    EXPECT_FALSE(session->limitFps());
    Type(Qt::Key_F4);
    EXPECT_TRUE(session->limitFps());

    Type(Qt::Key_F2);
    ASSERT_TRUE(PumpUntil([&] { return Suspended(); }));
    Type(Qt::Key_F9);  // one frame, then suspended again
    EXPECT_TRUE(PumpUntil([&] { return Suspended(); }));
    Type(Qt::Key_F1);
    EXPECT_FALSE(Action(kCmdPause)->isChecked());
    EXPECT_FALSE(Action(kCmdStep)->isEnabled());
    EXPECT_TRUE(session->gameRunning());
    // The reset after stepping clears the pause, so the thread is left running, not suspended.
    EXPECT_FALSE(session->thread().pauseChecked()) << "the reset game runs";
}

TEST_F(MenuFixture, NsfFilesPauseResetAndCloseThroughThePlayer) {
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(Music())));
    ASSERT_TRUE(session->nsfPlaying());
    // A loaded NSF file reports its name in brackets in field 0.
    EXPECT_EQ(window->statusField(0), "Loaded - [ music.nsf ]");
    // The player's screen reaches the display: its labels are drawn in their light blue.
    EXPECT_TRUE(PumpUntil([&] {
        // Front may be null before the first frame is presented, and then the wait continues.
        const FrameSlot* f = session->presenter().exchange().Front();
        // Frame pixels carry a full alpha byte, so the label colour is compared with that byte
        // set.
        return f && std::find(f->pixels.begin(), f->pixels.end(), 0xFF000000u | kNsfLabelColour) !=
                        f->pixels.end();
    }));
    Type(Qt::Key_F2);
    EXPECT_TRUE(Action(kCmdPause)->isChecked());
    // Pause works for NSF files, but stepping stays disabled.
    EXPECT_FALSE(Action(kCmdStep)->isEnabled()) << "no stepping an NSF file";
    ASSERT_TRUE(PumpUntil([&] { return Suspended(); }));
    Type(Qt::Key_F1);
    EXPECT_TRUE(session->nsfPlaying());
    EXPECT_TRUE(session->gameRunning());
    EXPECT_FALSE(Action(kCmdPause)->isChecked());
    // F12 closes through the player, leaving no NSF file and no game, with the no-game enabling.
    Type(Qt::Key_F12);
    EXPECT_FALSE(session->nsfPlaying());
    EXPECT_FALSE(session->gameLoaded());
    ExpectEnabling(kStateNoGame, "after the NSF file");
}

TEST_F(MenuFixture, KeysStillWorkInFullScreen) {
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(Painter())));
    // Alt+Return enters full screen, which hides the menu bar.
    Type(Qt::Key_Return, Qt::AltModifier);
    ASSERT_FALSE(window->windowed());
    EXPECT_FALSE(window->menuBar()->isVisible());
    // Shortcuts must still work with the menu bar hidden.
    Type(Qt::Key_F2);
    EXPECT_TRUE(Action(kCmdPause)->isChecked());
    Type(Qt::Key_F12);
    EXPECT_TRUE(window->windowed()) << "closing the game leaves full screen";
    EXPECT_TRUE(window->menuBar()->isVisible());
}

TEST_F(MenuFixture, SoundCaptureAndAudioSwitches) {
    std::vector<FileDialogRequest> asked;
    const fs::path wav = home / "tune.wav";
    // Every file request returns the same WAV path and is recorded, so the count shows whether a
    // dialog was asked for.
    window->chooseFile = [&](const FileDialogRequest& r) {
        asked.push_back(r);
        return QString::fromStdString(wav.string());
    };
    ASSERT_TRUE(window->OpenFile(QString::fromStdString(Painter())));
    EXPECT_TRUE(Action(kCmdSoundRecord)->isEnabled());
    EXPECT_FALSE(Action(kCmdSoundStop)->isEnabled());

    // Record asks for a save path and then swaps which of Record and Stop is enabled.
    window->HandleCommand(kCmdSoundRecord);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].filterName, "Waveform (*.wav)");
    EXPECT_EQ(asked[0].patterns, "*.wav");
    EXPECT_TRUE(asked[0].save);
    EXPECT_EQ(window->statusField(0), "Recording: tune.wav");
    EXPECT_TRUE(Action(kCmdSoundStop)->isEnabled());
    EXPECT_FALSE(Action(kCmdSoundRecord)->isEnabled());
    window->HandleCommand(kCmdSoundStop);
    EXPECT_EQ(window->statusField(0), "Recording: Complete");
    EXPECT_FALSE(Action(kCmdSoundStop)->isEnabled());
    EXPECT_TRUE(Action(kCmdSoundRecord)->isEnabled());
    // Stopping leaves a file of at least 44 bytes at the chosen path.
    EXPECT_EQ(fs::file_size(wav) >= 44, true);

    // Audio off: Record is ignored although the item is enabled.
    window->HandleCommand(kCmdAudioEnabled);
    EXPECT_FALSE(Action(kCmdAudioEnabled)->isChecked());
    EXPECT_EQ(window->statusField(0), "DirectSound: Released");
    EXPECT_FALSE(session->settings.options2 & kOptionAudioEnabled);
    // Audio is off: the request count stays at one, so Record never asked for a file.
    window->HandleCommand(kCmdSoundRecord);
    EXPECT_EQ(asked.size(), 1u);
    // Stereo with audio off changes only the mark and the option.
    window->HandleCommand(kCmdStereo);
    EXPECT_TRUE(Action(kCmdStereo)->isChecked());
    EXPECT_TRUE(session->settings.options2 & kOptionStereo);
    EXPECT_FALSE(session->soundRunning());

    // Turning audio back on starts sound with the stereo setting already chosen, as the message
    // shows.
    window->HandleCommand(kCmdAudioEnabled);
    EXPECT_TRUE(Action(kCmdAudioEnabled)->isChecked());
    EXPECT_TRUE(session->soundRunning());
    EXPECT_EQ(window->statusField(0), "DirectSound: 44100Hz 16bit Stereo");
    window->HandleCommand(kCmdStereo);
    EXPECT_FALSE(Action(kCmdStereo)->isChecked());
    EXPECT_EQ(window->statusField(0), "DirectSound: 44100Hz 16bit Mono");
    // Dropping stereo restarts output with one channel.
    EXPECT_EQ(session->audio().config.channels, 1);
}

TEST_F(MenuFixture, OpenImageAndContents) {
    std::vector<FileDialogRequest> asked;
    const std::string rom = Painter();
    window->chooseFile = [&](const FileDialogRequest& r) {
        asked.push_back(r);
        return QString::fromStdString(rom);
    };
    // The open dialog starts in the last folder used.
    session->settings.lastFolder = home.string();
    Type(Qt::Key_O, Qt::ControlModifier);
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].filterName, "Nintendo Roms (*.nes, *.nsf, *.zip)");
    EXPECT_EQ(asked[0].patterns, "*.nes;*.nsf;*.zip");
    EXPECT_EQ(asked[0].folder.toStdString(), home.string());
    EXPECT_FALSE(asked[0].save);
    EXPECT_TRUE(session->gameRunning());

    Type(Qt::Key_F3);
    // F3 writes the first screenshot under home/screenshots, with a number counting from 0001; it
    // is written asynchronously, hence the wait.
    const fs::path shot = home / "screenshots" / "snap0001.bmp";
    EXPECT_TRUE(PumpUntil([&] { return fs::exists(shot); }));

    std::vector<QUrl> opened;
    // The URL hook records what would be opened, so no browser is started.
    window->openUrl = [&](const QUrl& url) {
        opened.push_back(url);
        return true;
    };
    // The manual shipped with the program (share/quil beside the program's folder), unless the
    // home folder holds a readme.html of its own (a portable copy).
    window->HandleCommand(kCmdContents);
    // The shipped manual is found from the program's own folder; both paths are normalised before
    // the comparison, since they may contain ".." parts.
    const fs::path shipped =
        ShippedDataFolder(QCoreApplication::applicationDirPath().toStdString()) / "readme.html";
    ASSERT_EQ(opened.size(), 1u);
    EXPECT_EQ(fs::path(opened[0].toLocalFile().toStdString()).lexically_normal(),
              shipped.lexically_normal());
    // A readme.html in the home folder then takes precedence over the shipped one.
    std::ofstream(home / "readme.html") << "<html></html>";
    window->HandleCommand(kCmdContents);
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[1],
              QUrl::fromLocalFile(QString::fromStdString((home / "readme.html").string())));
}

TEST_F(MenuFixture, LaterCommandsRunTheirHooks) {
    std::vector<int> ran;
    // Cheats, Cheat Search, Input, Mixer, Graph, Info, Settings and About are the window's own
    // commands.
    for (const int id : {kCmdMoviePlay, kCmdMovieRecord, kCmdMovieStop, kCmdKaillera}) {
        // Hooks replace the window's handling only for the movie and Kaillera commands; each
        // records its own id.
        window->SetCommandAction(id, [&ran, id](intptr_t) { ran.push_back(id); });
    }
    // Change Directory opens the folder dialog of the browser (its own tests drive it).
    for (const int id : {kCmdMoviePlay, kCmdMovieRecord, kCmdMovieStop, kCmdCheats, kCmdKaillera,
                         kCmdCheatSearch}) {
        window->HandleCommand(id);
    }
    // Cheats and Cheat Search ran through the window's own handlers, so only the four hooked ids
    // appear, in the order they were issued.
    EXPECT_EQ(ran, (std::vector<int>{kCmdMoviePlay, kCmdMovieRecord, kCmdMovieStop, kCmdKaillera}));
}

TEST_F(MenuFixture, VideoOptionsDisplayAndPalettePages) {
    std::vector<std::string> errors;
    MessageSink sink;
    // The sink sends ordinary messages to the status bar and collects error boxes, so a refused
    // palette can be seen without a modal box.
    sink.showMessage = [this](const std::string& t) {
        window->SetStatusField(0, QString::fromStdString(t));
    };
    sink.setStatusText = [this](int f, const std::string& t) {
        window->SetStatusField(f, QString::fromStdString(t));
    };
    sink.errorBox = [&errors](const std::string& t) { errors.push_back(t); };
    InstallMessageSink(sink);
    fs::create_directories(home / "palettes");
    // A 100-byte palette file, which the dialog must refuse.
    std::ofstream(home / "palettes" / "short.pal", std::ios::binary) << std::string(100, 'x');
    std::string good(192, '\0');
    // The first three bytes become colour 0 of the palette, read as red, green and blue, giving
    // 0x112233 below.
    good[0] = 0x11;
    good[1] = 0x22;
    good[2] = 0x33;
    std::ofstream(home / "palettes" / "good.pal", std::ios::binary) << good;

    window->HandleCommand(kCmdVideo);
    auto* dialog = window->findChild<VideoOptionsDialog*>();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->windowTitle(), "Video Configuration");
    // The tabs are the Display and Emulation pages; the palette choices sit on the dialog as well.
    ASSERT_EQ(dialog->pages->count(), 2);
    EXPECT_EQ(dialog->pages->tabText(0), "Display");
    EXPECT_EQ(dialog->pages->tabText(1), "Emulation");
    EXPECT_EQ(dialog->windowedResolution->currentText(), "512x448");
    EXPECT_EQ(dialog->windowedMethod->count(), 4) << "Default, Nearest, Super2xSaI, hq2x";
    EXPECT_TRUE(dialog->yuvPalette->isChecked());
    // The file list is usable only while the custom palette is chosen.
    EXPECT_FALSE(dialog->paletteFiles->isEnabled());
    EXPECT_EQ(dialog->paletteFiles->count(), 2);

    // Index 2 is 768x672; the method list grows from 4 to 7 entries at that size, with hq3x at
    // index 3.
    dialog->windowedResolution->setCurrentIndex(2);
    EXPECT_EQ(dialog->windowedMethod->itemText(3), "hq3x");
    EXPECT_EQ(dialog->windowedMethod->count(), 7);
    dialog->windowedMethod->setCurrentIndex(1);
    dialog->customPalette->setChecked(true);
    EXPECT_TRUE(dialog->paletteFiles->isEnabled());
    dialog->paletteFiles->setCurrentText("short.pal");
    // Accepting with the short file shows one error and keeps the dialog open with nothing
    // applied: the windowed size is still field 1.
    dialog->accept();
    test::PumpEvents();
    ASSERT_EQ(errors, std::vector<std::string>{"The file selected is not a valid palette"});
    EXPECT_TRUE(dialog->isVisible()) << "the page stays open";
    EXPECT_EQ(OptionField(session->settings.options2, kOptionWindowedSize), 1u) << "nothing yet";

    dialog->paletteFiles->setCurrentText("good.pal");
    dialog->accept();
    test::PumpEvents();
    EXPECT_EQ(errors.size(), 1u);
    // Accepting with the good file applies everything at once: size field 2, method 1, the custom
    // palette, and a 768x672 display.
    EXPECT_EQ(OptionField(session->settings.options2, kOptionWindowedSize), 2u);
    EXPECT_EQ(OptionField(session->settings.options2, kOptionWindowedMethod), 1u);
    EXPECT_TRUE(session->settings.customPalette);
    EXPECT_EQ(session->settings.paletteName, "good.pal");
    EXPECT_EQ(session->console().ppu.masterPalette[0], 0x112233u);
    EXPECT_EQ(window->display()->size(), QSize(768, 672));
    EXPECT_EQ(window->statusField(0), "Direct Draw: 3x windowed mode");

    // Back to the built-in RGB palette.
    window->HandleCommand(kCmdVideo);
    dialog = nullptr;
    // Earlier dialogs may still be children of the window, so the visible one is taken as the
    // dialog just opened.
    for (auto* d : window->findChildren<VideoOptionsDialog*>()) {
        if (d->isVisible()) dialog = d;
    }
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(dialog->customPalette->isChecked());
    EXPECT_EQ(dialog->paletteFiles->currentText(), "good.pal");
    // A reopened dialog shows the settings applied last time.
    EXPECT_EQ(dialog->windowedResolution->currentText(), "768x672");
    dialog->rgbPalette->setChecked(true);
    dialog->accept();
    test::PumpEvents();
    EXPECT_FALSE(session->settings.customPalette);
    EXPECT_TRUE(session->settings.options2 & kOptionRgbPalette);
    // With the RGB option set, colour 0 comes from the built-in table again.
    EXPECT_EQ(session->console().ppu.masterPalette[0], BuiltInRgbPalette()[0]);
}

}  // namespace
}  // namespace quil

namespace quil {
namespace {

TEST_F(MenuFixture, MenuChoicesReachTheSettingsFileOnlyAtExit) {
    window->HandleCommand(kCmdRegionNtsc);
    window->HandleCommand(kCmdStereo);
    window->HandleCommand(kCmdLimitFps);
    test::PumpEvents();
    const fs::path ini = home / "Quil.ini";
    // Settings are read back from the INI file in the home folder with the same environment each
    // time, so before and after differ only by what the window wrote.
    const auto before = LoadSettings(ini, SettingsEnvironment{home, 800, 600});
    EXPECT_EQ(before.options2, kDefaultOptions) << "nothing written while the program runs";
    // Destroying the window writes the settings file; before that it still holds the defaults.
    window.reset();
    const auto after = LoadSettings(ini, SettingsEnvironment{home, 800, 600});
    // NTSC is region field 0, the inverse of the PAL case above.
    EXPECT_EQ(OptionField(after.options2, kOptionRegion), 0u);
    EXPECT_TRUE(after.options2 & kOptionStereo);
    // All other bits are unchanged, so the F4 frame-limit toggle left nothing behind.
    EXPECT_EQ(after.options2 & ~(kOptionRegion | kOptionStereo),
              kDefaultOptions & ~(kOptionRegion | kOptionStereo))
        << "Limit FPS is not a setting";
}

TEST_F(MenuFixture, QuickSaveKeepsAThumbnailThatTheSlotMenuShows) {
    ASSERT_TRUE(session->OpenFile(Painter()));
    const auto start = std::chrono::steady_clock::now();
    // Runs the game for half a second so a picture is shown before the save; the result is ignored
    // because the wait only ends by time.
    PumpUntil([&] { return std::chrono::steady_clock::now() - start > 500ms; });
    const fs::path state = home / "saves" / "painter.qst";
    const fs::path thumb = home / "saves" / "painter.qst.png";
    Type(Qt::Key_F5);
    // The PNG beside the state and the slot's icon come later than the state file, so both are
    // awaited.
    ASSERT_TRUE(
        PumpUntil([&] { return fs::exists(thumb) && !Action(kSlotCommands[0])->icon().isNull(); }));
    EXPECT_TRUE(fs::exists(state));
    const QImage image(QString::fromStdString(thumb.string()));
    ASSERT_EQ(image.size(), QSize(128, 112));
    // The painter's picture stands still: the thumbnail is the shown picture at half size.
    const auto* shown = reinterpret_cast<const uint32_t*>(session->presenter().renderPixels());
    for (const auto& [x, y] : {std::pair{64, 5}, std::pair{20, 50}, std::pair{100, 100}}) {
        // The thumbnail halves both sides and skips the top 8 rows of the 256-wide picture; for
        // example x=64, y=5 reads row 18, column 128, index 18*256+128 = 4736.
        const uint32_t px = shown[(8 + 2 * y) * 256 + 2 * x];
        EXPECT_EQ(image.pixelColor(x, y).red(), static_cast<int>((px >> 16) & 0xFF))
            << x << "," << y;
        EXPECT_EQ(image.pixelColor(x, y).green(), static_cast<int>((px >> 8) & 0xFF))
            << x << "," << y;
    }
    EXPECT_TRUE(Action(kSlotCommands[3])->icon().isNull()) << "Slot 2 holds no state";

    // A state written over by another program shows no outdated picture.
    fs::last_write_time(thumb, fs::last_write_time(state) - std::chrono::seconds(10));
    window->RefreshSlotMenu();
    EXPECT_TRUE(Action(kSlotCommands[0])->icon().isNull());
}

TEST_F(MenuFixture, HoldingTheRewindKeyPlaysTheGameBackwards) {
    const fs::path rom = home / "busy.nes";
    fs::copy_file(test::TestRomPath("state_nrom.nes"), rom);
    ASSERT_TRUE(session->OpenFile(rom.string()));
    auto frameCount = [this] {
        // RAM is read under the emulation lock, since the thread writes it while the test reads
        // it.
        std::lock_guard<std::mutex> lock(session->thread().emulationLock());
        return session->console().ram[0];  // the program counts frames in its NMI
    };
    ASSERT_TRUE(PumpUntil([&] { return frameCount() > 90; }));
    // The key goes to the focused widget when there is one, else to the window, and the press and
    // release are sent separately so the key is held in between.
    auto send = [this](QEvent::Type type) {
        QKeyEvent key(type, Qt::Key_Backslash, Qt::NoModifier, "\\");
        QApplication::sendEvent(
            QApplication::focusWidget() ? QApplication::focusWidget() : window.get(), &key);
    };
    send(QEvent::KeyPress);
    // Rewinding starts on the emulation side after the press, so the flag is awaited.
    ASSERT_TRUE(PumpUntil([&] { return session->presenter().rewinding.load(); }));
    const uint8_t before = frameCount();
    // The difference is taken as uint8_t so a count that wrapped still measures right: before=5
    // and now 250 gives 11.
    ASSERT_TRUE(PumpUntil([&] { return static_cast<uint8_t>(before - frameCount()) >= 10; }))
        << "the frame count goes down while the key is held";
    EXPECT_TRUE(session->gameRunning()) << "the key is not Close";
    send(QEvent::KeyRelease);
    ASSERT_TRUE(PumpUntil([&] { return !session->presenter().rewinding.load(); }));
    const uint8_t after = frameCount();
    // After release the count rises again from where rewinding stopped, measured the same wrapping
    // way.
    EXPECT_TRUE(PumpUntil([&] { return static_cast<uint8_t>(frameCount() - after) >= 10; }))
        << "and goes on from there once it is released";
}

}  // namespace
}  // namespace quil
