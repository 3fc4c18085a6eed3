/*
 * Checks the main menu's fixed tables and the helpers that apply them to a menu. The first tests
 * compare MainMenuEntries, AcceleratorTable, AcceleratorsInUse, SlotIndexOfCommand,
 * RegionOfCommand and MenuEnabling against hand-written expectations. The MenuState tests drive
 * ToggleCheck, SelectRegion, CheckRegionItem, CheckSlotItem, SetSlotLabels and ApplyMenuEnabling
 * through the MenuItems interface. FakeMenu, a plain map of items, stands in for a real menu so
 * that check marks, enabled flags and texts can be read back directly.
 */
#include "shell/menu_table.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <vector>

#include "shell/menu_state.h"
#include "shell/settings.h"
#include "support/menu_outline.h"

namespace quil {
namespace {

// Each outline line is the entry's path of texts joined by '/'. A submenu ends in '/', a separator
// reads '---', and an item ends in '=' and its command id, so any change of text, order, nesting
// or id shows up as a mismatch.
std::vector<std::string> Outline() {
    return test::MenuOutline();
}

// Compares the whole menu bar in order, so inserting, moving or renumbering any entry means
// updating this list. An item's shortcut text follows a tab inside its label.
TEST(MenuTable, TheMenuBarItemByItem) {
    const std::vector<std::string> expected = {
        "&File/",
        "&File/&Open...\tCtrl+O=40171",
        "&File/&Info=40019",
        "&File/&Close\tF12=40170",
        "&File/&Recent/",
        "&File/---",
        "&File/Change Directory=40187",
        "&File/Refresh Directory\tCtrl+R=40218",
        "&File/Recent Directories/",
        "&File/---",
        "&File/Capture/",
        "&File/Capture/Image\tF3=40232",
        "&File/Capture/Sound/",
        "&File/Capture/Sound/Record...=40244",
        "&File/Capture/Sound/Stop=40239",
        "&File/Capture/Movie/",
        "&File/Capture/Movie/Play...=40237",
        "&File/Capture/Movie/Record...=40242",
        "&File/Capture/Movie/Stop=40236",
        "&File/---",
        "&File/E&xit=40001",
        "&System/",
        "&System/&Reset    \tF1=40002",
        "&System/&Pause\tF2=40003",
        "&System/Step\tF9=153",
        "&System/---",
        "&System/Save\tF5=40172",
        "&System/Restore\tF7=40173",
        "&System/Save As...=40167",
        "&System/Restore from...=40166",
        "&System/&State slot/",
        "&System/&State slot/Default=40137",
        "&System/&State slot/---",
        "&System/&State slot/Slot 0=40138",
        "&System/&State slot/Slot 1=40139",
        "&System/&State slot/Slot 2=40145",
        "&System/&State slot/Slot 3=40144",
        "&System/&State slot/Slot 4=40143",
        "&System/&State slot/Slot 5=40146",
        "&System/&State slot/Slot 6=40147",
        "&System/&State slot/Slot 7=40149",
        "&System/&State slot/Slot 8=40150",
        "&System/&State slot/Slot 9=40151",
        "&System/---",
        "&System/Limit FPS\tF4=40243",
        "&System/Region/",
        "&System/Region/NTSC=40206",
        "&System/Region/PAL=40207",
        "&System/Region/---",
        "&System/Region/Automatic=40210",
        "&System/---",
        "&System/Cheat Search=40265",
        "&System/&Debugger\tCtrl+D=40225",
        "&Options/",
        "&Options/&Fullscreen\tAlt+Enter=40169",
        "&Options/---",
        "&Options/&Video ...=150",
        "&Options/&Audio/",
        "&Options/&Audio/Enabled=40055",
        "&Options/&Audio/Stereo=40152",
        "&Options/&Audio/---",
        "&Options/&Audio/Mixer ...=40267",
        "&Options/&Audio/Graph=40091",
        "&Options/&Input...=145",
        "&Options/&Kaillera...=40154",
        "&Options/---",
        "&Options/&Cheats...\tCtrl+C=40113",
        "&Options/&Settings...\tCtrl+S=147",
        "&Options/Rewind and Run-ahead...=40300",
        "&Help/",
        "&Help/&Contents...=40194",
        "&Help/---",
        "&Help/Homepage=40223",
        "&Help/&About=40036",
    };
    EXPECT_EQ(Outline(), expected);
}

TEST(MenuTable, RolesOfTheSpecialEntries) {
    std::map<MenuEntryRole, std::vector<std::string>> byRole;
    // Groups entry texts by role. A role with no entry reads as an empty vector through
    // operator[], so each one-element comparison below proves that exactly that one entry has the
    // role.
    for (const MenuEntry& e : MainMenuEntries()) byRole[e.role].emplace_back(e.text);
    EXPECT_EQ(byRole[MenuEntryRole::kRecentFiles], std::vector<std::string>{"&Recent"});
    EXPECT_EQ(byRole[MenuEntryRole::kRecentDirs], std::vector<std::string>{"Recent Directories"});
    EXPECT_EQ(byRole[MenuEntryRole::kRemovedAtStartup],
              std::vector<std::string>{"&Debugger\tCtrl+D"});
    EXPECT_EQ(byRole[MenuEntryRole::kNeedsNetplay], std::vector<std::string>{"&Kaillera..."});
    // Items that carry check marks: Pause, the eleven slots, Limit FPS, the regions, Audio.
    std::set<int> checkable;
    for (const MenuEntry& e : MainMenuEntries()) {
        if (e.role == MenuEntryRole::kCheckable) checkable.insert(e.id);
    }
    std::set<int> expected = {kCmdPause,           kCmdLimitFps,     kCmdRegionNtsc, kCmdRegionPal,
                              kCmdRegionAutomatic, kCmdAudioEnabled, kCmdStereo};
    expected.insert(kSlotCommands.begin(), kSlotCommands.end());
    EXPECT_EQ(checkable, expected);
}

// Slot indices follow menu order, not id order. Default is index 0 and 'Slot n' is n + 1, and the
// ids for Slot 2 to Slot 4 run downwards (40145, 40144, 40143). An id that no item uses gives -1,
// and so does a command outside the region group for RegionOfCommand.
TEST(MenuTable, SlotAndRegionCommandsInTheirOrder) {
    EXPECT_EQ(SlotIndexOfCommand(40137), 0);
    EXPECT_EQ(SlotIndexOfCommand(40138), 1) << "Slot 0";
    EXPECT_EQ(SlotIndexOfCommand(40145), 3) << "Slot 2";
    EXPECT_EQ(SlotIndexOfCommand(40144), 4) << "Slot 3";
    EXPECT_EQ(SlotIndexOfCommand(40143), 5) << "Slot 4";
    EXPECT_EQ(SlotIndexOfCommand(40151), 10) << "Slot 9";
    EXPECT_EQ(SlotIndexOfCommand(40148), -1) << "no item has 40148";
    EXPECT_EQ(RegionOfCommand(kCmdRegionNtsc), 0);
    EXPECT_EQ(RegionOfCommand(kCmdRegionPal), 1);
    EXPECT_EQ(RegionOfCommand(kCmdRegionAutomatic), 2);
    EXPECT_EQ(RegionOfCommand(kCmdReset), -1);
}

TEST(MenuTable, AcceleratorTable) {
    std::vector<std::pair<std::string, int>> table;
    // Copies each accelerator into a key/id pair so the table compares in order. A command may
    // have several keys: Pause (40003) has F2 and Pause, and Close (40170) has F12 and Backspace.
    for (const Accelerator& a : AcceleratorTable()) table.emplace_back(a.key, a.id);
    const std::vector<std::pair<std::string, int>> expected = {
        {"F1", 40002},   {"F2", 40003},        {"Pause", 40003},      {"F3", 40232},
        {"F4", 40243},   {"F5", 40172},        {"F7", 40173},         {"F9", 153},
        {"F12", 40170},  {"Backspace", 40170}, {"`", 40137},          {"0", 40138},
        {"1", 40139},    {"2", 40145},         {"3", 40144},          {"4", 40143},
        {"5", 40146},    {"6", 40147},         {"7", 40149},          {"8", 40150},
        {"9", 40151},    {"Ctrl+O", 40171},    {"Ctrl+R", 40218},     {"Ctrl+C", 40113},
        {"Ctrl+S", 147}, {"Ctrl+D", 40225},    {"Alt+Return", 40169}, {"Alt+Enter", 40169},
    };
    EXPECT_EQ(table, expected);
}

TEST(MenuTable, DisableStateKeysDropsOnlyTheDigits) {
    const auto all = AcceleratorsInUse(false);
    const auto some = AcceleratorsInUse(true);
    EXPECT_EQ(all.size(), AcceleratorTable().size());
    // Passing true drops exactly ten entries, the keys '0' to '9'. The backtick bound to the
    // Default slot stays, as the check on kSlotCommands[0] shows.
    ASSERT_EQ(some.size(), all.size() - 10);
    for (const Accelerator& a : some) {
        const std::string key = a.key;
        EXPECT_FALSE(key.size() == 1 && key[0] >= '0' && key[0] <= '9') << key;
    }
    EXPECT_EQ(AcceleratorKeys(some, kSlotCommands[0]), std::vector<std::string_view>{"`"});
    // kSlotCommands[4] is the 'Slot 3' item, whose only key is '3'. It has no key once the digits
    // are dropped, but it keeps '3' in the full table.
    EXPECT_TRUE(AcceleratorKeys(some, kSlotCommands[4]).empty());
    EXPECT_EQ(AcceleratorKeys(some, kCmdOpen), std::vector<std::string_view>{"Ctrl+O"});
    EXPECT_EQ(AcceleratorKeys(some, kCmdFullscreen),
              (std::vector<std::string_view>{"Alt+Return", "Alt+Enter"}));
    EXPECT_EQ(AcceleratorKeys(all, kSlotCommands[4]), std::vector<std::string_view>{"3"});
}

TEST(MenuTable, EveryAcceleratorTextInTheMenuNamesAKeyOfItsCommand) {
    for (const MenuEntry& e : MainMenuEntries()) {
        if (e.kind != MenuEntryKind::kItem) continue;
        const std::string text = e.text;
        // Only items whose label holds a tab show a shortcut. The text after the tab must equal
        // the command's first key in table order, so Pause (F2, then Pause) must read 'F2' and
        // Close must read 'F12'.
        const size_t tab = text.find('\t');
        const auto keys = AcceleratorKeys(AcceleratorTable(), e.id);
        if (tab == std::string::npos) continue;
        ASSERT_FALSE(keys.empty()) << text;
        // Alt with either Enter key shows as "Alt+Enter".
        const std::string want = e.id == kCmdFullscreen ? "Alt+Enter" : std::string(keys.front());
        EXPECT_EQ(text.substr(tab + 1), want) << text;
    }
    // Every accelerator reaches an item of the menu.
    std::set<int> ids;
    for (const MenuEntry& e : MainMenuEntries()) ids.insert(e.id);
    // Every id in the accelerator table must belong to some menu entry, so no key can fire a
    // command the menu lacks.
    for (const Accelerator& a : AcceleratorTable()) EXPECT_TRUE(ids.count(a.id)) << a.key;
}

// The "Enabled when" column, state by state: no game, a cartridge, an NSF file, a netplay
// cartridge, netplay without a game.
TEST(MenuTable, EnablingByProgramState) {
    // One row per command in the enabling table, holding its expected flag in each of the five
    // states, in the order of states below.
    struct Row {
        int id;
        bool noGame, cartridge, nsf, netplay, netplayNoGame;
    };
    const Row rows[] = {
        {kCmdClose, false, true, true, true, false},
        {kCmdInfo, false, true, false, true, false},
        {kCmdSoundRecord, false, true, true, true, false},
        {kCmdCaptureImage, false, true, false, true, false},
        {kCmdMovieRecord, true, true, false, true, true},
        {kCmdMoviePlay, false, true, false, false, false},
        {kCmdPause, false, true, true, false, false},
        {kCmdReset, false, true, true, false, false},
        {kCmdSaveState, false, true, false, false, false},
        {kCmdRestoreState, false, true, false, false, false},
        {kCmdSaveStateAs, false, true, false, false, false},
        {kCmdRestoreStateFrom, false, true, false, false, false},
        {kCmdDebugger, false, true, false, false, false},
        {kCmdCheatSearch, false, true, false, false, false},
        {kCmdRegionNtsc, true, false, false, false, false},
        {kCmdRegionPal, true, false, false, false, false},
        {kCmdRegionAutomatic, true, false, false, false, false},
        {kCmdCheats, false, true, false, false, false},
        {kCmdKaillera, true, false, false, false, false},
        {kCmdFullscreen, false, true, true, true, false},
    };
    // The five states are built from ProgramState's three flags, in the same order as a row's
    // columns. The asserts pin 0x1, 0x6 and 0xA, which the next test uses as literals.
    const uint32_t states[] = {
        ProgramState(false, false, false), ProgramState(true, false, false),
        ProgramState(true, true, false),   ProgramState(true, false, true),
        ProgramState(false, false, true),
    };
    EXPECT_EQ(states[0], 0x1u);
    EXPECT_EQ(states[2], 0x6u);
    EXPECT_EQ(states[3], 0xAu);
    // The table must hold exactly these twenty commands, so adding a command to it needs a new row
    // here.
    ASSERT_EQ(EnablingTable().size(), std::size(rows));
    for (const Row& row : rows) {
        const bool want[] = {row.noGame, row.cartridge, row.nsf, row.netplay, row.netplayNoGame};
        for (size_t s = 0; s < std::size(states); ++s) {
            std::map<int, bool> got;
            // MenuEnabling yields id/enabled pairs. Collecting them into a map keeps the last
            // value for an id, so any pair emitted after the table overrides the table's value.
            for (const auto& [id, on] : MenuEnabling(states[s], false)) got[id] = on;
            ASSERT_TRUE(got.count(row.id)) << row.id;
            EXPECT_EQ(got[row.id], want[s]) << "command " << row.id << " in state " << states[s];
        }
    }
}

// Step, Sound Stop, Movie Stop and Movie Record also get values after the table, which depend on
// whether a movie is open. Step and Sound Stop are off in every case, Movie Stop follows the flag,
// and an open movie turns Movie Record off. Without a movie, Movie Record keeps its table value:
// on in each listed state except 0x6, the NSF column, where the table has it off.
TEST(MenuTable, StepSoundStopAndTheMoviePairAfterTheTable) {
    for (const uint32_t state : {0x1u, 0x2u, 0x6u, 0xAu}) {
        for (const bool movie : {false, true}) {
            std::map<int, bool> got;
            for (const auto& [id, on] : MenuEnabling(state, movie)) got[id] = on;  // last wins
            EXPECT_FALSE(got.at(kCmdStep));
            EXPECT_FALSE(got.at(kCmdSoundStop));
            EXPECT_EQ(got.at(kCmdMovieStop), movie);
            if (movie) {
                EXPECT_FALSE(got.at(kCmdMovieRecord)) << "recording is over while a movie is open";
            } else {
                EXPECT_EQ(got.at(kCmdMovieRecord), state == 0x1 || state == 0x2 || state == 0xA);
            }
        }
    }
}

// A menu as plain data.
struct FakeMenu : MenuItems {
    struct Item {
        bool enabled = true;
        bool checked = false;
        std::string text;
    };
    std::map<int, Item> items;
    // A missing id reads as disabled and unchecked. Only the setters insert an item, through
    // operator[], and a new item starts enabled, unchecked and with empty text.
    bool Enabled(int id) const override { return items.count(id) && items.at(id).enabled; }
    void SetEnabled(int id, bool on) override { items[id].enabled = on; }
    bool Checked(int id) const override { return items.count(id) && items.at(id).checked; }
    void SetChecked(int id, bool on) override { items[id].checked = on; }
    void SetText(int id, const std::string& text) override { items[id].text = text; }
};

// ToggleCheck returns the new mark: an enabled, checked item becomes unchecked (false), then
// checked again (true). SetChecked alone creates the LimitFps item as enabled.
TEST(MenuState, ToggleCheckUnchecksOnlyAPlainCheckedItem) {
    FakeMenu m;
    m.SetChecked(kCmdLimitFps, true);
    EXPECT_FALSE(ToggleCheck(m, kCmdLimitFps));
    EXPECT_FALSE(m.Checked(kCmdLimitFps));
    EXPECT_TRUE(ToggleCheck(m, kCmdLimitFps));
    EXPECT_TRUE(m.Checked(kCmdLimitFps));
    // Grayed and checked: more state than the mark, so it is checked (again) and 1 comes back.
    m.SetEnabled(kCmdStereo, false);
    m.SetChecked(kCmdStereo, true);
    EXPECT_TRUE(ToggleCheck(m, kCmdStereo));
    EXPECT_TRUE(m.Checked(kCmdStereo));
}

TEST(MenuState, RegionChangesOnlyFromAnUncheckedEnabledItem) {
    FakeMenu m;
    uint32_t options = kDefaultOptions;
    // The default options hold the automatic region, so CheckRegionItem checks the Automatic item.
    CheckRegionItem(m, OptionField(options, kOptionRegion));
    EXPECT_TRUE(m.Checked(kCmdRegionAutomatic));

    EXPECT_FALSE(SelectRegion(m, kCmdRegionAutomatic, options)) << "already checked";
    EXPECT_EQ(options, kDefaultOptions);

    // Choosing PAL writes RegionOfCommand(kCmdRegionPal), which is 1, into the region field only,
    // leaving every other option bit alone. It also moves the check mark so that exactly one
    // region item is checked.
    EXPECT_TRUE(SelectRegion(m, kCmdRegionPal, options));
    EXPECT_EQ(OptionField(options, kOptionRegion), 1u);
    EXPECT_EQ(options & ~kOptionRegion, kDefaultOptions & ~kOptionRegion);
    EXPECT_TRUE(m.Checked(kCmdRegionPal));
    EXPECT_FALSE(m.Checked(kCmdRegionAutomatic));
    EXPECT_FALSE(m.Checked(kCmdRegionNtsc));

    // A loaded game grays them.
    ApplyMenuEnabling(m, ProgramState(true, false, false), false);
    // In the cartridge state the enabling table disables all three region items, so SelectRegion
    // refuses and neither the options nor the mark change.
    EXPECT_FALSE(SelectRegion(m, kCmdRegionNtsc, options));
    EXPECT_EQ(OptionField(options, kOptionRegion), 1u);
    EXPECT_TRUE(m.Checked(kCmdRegionPal));
}

TEST(MenuState, SlotMarksAndLabels) {
    FakeMenu m;
    // CheckSlotItem takes a slot index, not a command. Index 4 is kSlotCommands[4], the 'Slot 3'
    // item, and every other slot item ends unchecked.
    CheckSlotItem(m, 4);
    for (int i = 0; i < kStateSlotCount; ++i) EXPECT_EQ(m.Checked(kSlotCommands[i]), i == 4);
    std::array<std::string, kStateSlotCount> labels;
    for (int i = 0; i < kStateSlotCount; ++i) labels[i] = "L" + std::to_string(i);
    // SetSlotLabels writes labels[i] onto kSlotCommands[i]. Index 0 labels the Default item
    // (40137), and index 3 labels 'Slot 2' (40145), not 40144.
    SetSlotLabels(m, labels);
    EXPECT_EQ(m.items[40137].text, "L0");
    EXPECT_EQ(m.items[40145].text, "L3") << "Slot 2";
}

}  // namespace
}  // namespace quil
