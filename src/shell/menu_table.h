// The main menu bar and its keyboard accelerators as data: every item's text, command id and
// place in the tree, the keys of the accelerator table, and the masks that enable each item in
// each state of the program. The window builds its menu bar from these tables; command ids never
// change (a language file replaces only the texts).
#pragma once

#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <utility>
#include <vector>

namespace quil {

// File
inline constexpr int kCmdOpen = 40171;
inline constexpr int kCmdInfo = 40019;
inline constexpr int kCmdClose = 40170;
inline constexpr int kCmdChangeDirectory = 40187;
inline constexpr int kCmdRefreshDirectory = 40218;
inline constexpr int kCmdCaptureImage = 40232;
inline constexpr int kCmdSoundRecord = 40244;
inline constexpr int kCmdSoundStop = 40239;
inline constexpr int kCmdMoviePlay = 40237;
inline constexpr int kCmdMovieRecord = 40242;
inline constexpr int kCmdMovieStop = 40236;
inline constexpr int kCmdExit = 40001;
// System
inline constexpr int kCmdReset = 40002;
inline constexpr int kCmdPause = 40003;
inline constexpr int kCmdStep = 153;
inline constexpr int kCmdSaveState = 40172;
inline constexpr int kCmdRestoreState = 40173;
inline constexpr int kCmdSaveStateAs = 40167;
inline constexpr int kCmdRestoreStateFrom = 40166;
inline constexpr int kCmdSlotDefault = 40137;
inline constexpr int kCmdLimitFps = 40243;
inline constexpr int kCmdRegionNtsc = 40206;
inline constexpr int kCmdRegionPal = 40207;
inline constexpr int kCmdRegionAutomatic = 40210;
inline constexpr int kCmdCheatSearch = 40265;
inline constexpr int kCmdDebugger = 40225;
// Options
inline constexpr int kCmdFullscreen = 40169;
inline constexpr int kCmdVideo = 150;
inline constexpr int kCmdAudioEnabled = 40055;
inline constexpr int kCmdStereo = 40152;
inline constexpr int kCmdMixer = 40267;
inline constexpr int kCmdGraph = 40091;
inline constexpr int kCmdInput = 145;
inline constexpr int kCmdKaillera = 40154;
inline constexpr int kCmdCheats = 40113;
inline constexpr int kCmdSettings = 147;
inline constexpr int kCmdRewindOptions = 40300;  // after the documented items
// Help
inline constexpr int kCmdContents = 40194;
inline constexpr int kCmdHomepage = 40223;
inline constexpr int kCmdAbout = 40036;
// The two recent lists, filled at run time.
inline constexpr int kCmdRecentFileFirst = 45000;
inline constexpr int kCmdRecentFileLast = 45009;
inline constexpr int kCmdRecentDirFirst = 45010;
inline constexpr int kCmdRecentDirLast = 45019;

// The eleven slot commands in slot order: Default, then Slot 0 to Slot 9. The ids are not in
// numeric order (Slot 2 is 40145, Slot 4 40143).
inline constexpr std::array<int, 11> kSlotCommands = {40137, 40138, 40139, 40145, 40144, 40143,
                                                      40146, 40147, 40149, 40150, 40151};
// The slot index (0 Default, 1-10 Slot 0-9) of a command, or -1.
int SlotIndexOfCommand(int id);

// The region items by option value (0 NTSC, 1 PAL, 2 automatic).
inline constexpr std::array<int, 3> kRegionCommands = {kCmdRegionNtsc, kCmdRegionPal,
                                                       kCmdRegionAutomatic};
// The option value of a region command, or -1.
int RegionOfCommand(int id);

// The menu tree as a flat list: a pop-up entry opens a level that its matching end entry closes.
enum class MenuEntryKind { kItem, kSeparator, kPopup, kEnd };

// What the builder does with an entry besides adding it.
enum class MenuEntryRole {
    kNone,
    kRecentFiles,       // the "&Recent" pop-up (ids 45000-45009, filled at run time)
    kRecentDirs,        // the "Recent Directories" pop-up (ids 45010-45019)
    kRemovedAtStartup,  // "&Debugger": deleted from the menu at start-up
    kNeedsNetplay,      // "&Kaillera...": deleted when no netplay client is loaded
    kCheckable,         // carries a check mark
};

struct MenuEntry {
    MenuEntryKind kind = MenuEntryKind::kItem;
    const char* text = "";  // "\t" separates the accelerator text
    int id = 0;             // 0 for pop-ups and separators
    MenuEntryRole role = MenuEntryRole::kNone;
};

// The whole menu bar: "&File", "&System", "&Options", "&Help".
std::span<const MenuEntry> MainMenuEntries();

// Accelerator table. Keys are written as key names joined by '+' ("F1", "Ctrl+O", "Alt+Return",
// "`", "0"); the character "`" is matched as the character it types.
struct Accelerator {
    const char* key;
    int id;
};
std::span<const Accelerator> AcceleratorTable();
// The table in use: under "-disablestatekeys" the entries of the digit keys 0-9 are dropped
// (the "`" key and every Ctrl/Alt entry stay).
std::vector<Accelerator> AcceleratorsInUse(bool disableStateKeys);
// The keys of one command, in table order.
std::vector<std::string_view> AcceleratorKeys(std::span<const Accelerator> table, int id);

// Program states for enabling, a bit set.
inline constexpr uint32_t kStateNoGame = 0x1;
inline constexpr uint32_t kStateGame = 0x2;     // a cartridge or an NSF file is loaded
inline constexpr uint32_t kStateNsf = 0x4;      // an NSF file is playing
inline constexpr uint32_t kStateNetplay = 0x8;  // a netplay game is active
uint32_t ProgramState(bool loaded, bool nsf, bool netplay);

struct EnablingRule {
    int id;
    uint32_t mask;  // enabled exactly when every state bit lies within the mask
};
std::span<const EnablingRule> EnablingTable();
constexpr bool EnabledByMask(uint32_t mask, uint32_t state) {
    return (state & ~mask) == 0;
}

// What UpdateMenuEnabling sets, in order: every item of the enabling table, then Step and Sound
// Stop grayed, then the movie pair (Movie Stop grayed without an open movie file; with one,
// Movie Record grayed and Movie Stop enabled). Items not listed keep their state.
std::vector<std::pair<int, bool>> MenuEnabling(uint32_t state, bool movieOpen);

}  // namespace quil
