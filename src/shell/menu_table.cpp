#include "shell/menu_table.h"

#include <algorithm>

namespace quil {

namespace {

using K = MenuEntryKind;
using R = MenuEntryRole;

constexpr MenuEntry Item(const char* text, int id, R role = R::kNone) {
    return {K::kItem, text, id, role};
}
constexpr MenuEntry Check(const char* text, int id) {
    return {K::kItem, text, id, R::kCheckable};
}
constexpr MenuEntry Popup(const char* text, R role = R::kNone) {
    return {K::kPopup, text, 0, role};
}
constexpr MenuEntry Separator() {
    return {K::kSeparator, "", 0, R::kNone};
}
constexpr MenuEntry End() {
    return {K::kEnd, "", 0, R::kNone};
}

constexpr MenuEntry kMainMenu[] = {
    Popup("&File"),
    Item("&Open...\tCtrl+O", kCmdOpen),
    Item("&Info", kCmdInfo),
    Item("&Close\tF12", kCmdClose),
    Popup("&Recent", R::kRecentFiles),
    End(),
    Separator(),
    Item("Change Directory", kCmdChangeDirectory),
    Item("Refresh Directory\tCtrl+R", kCmdRefreshDirectory),
    Popup("Recent Directories", R::kRecentDirs),
    End(),
    Separator(),
    Popup("Capture"),
    Item("Image\tF3", kCmdCaptureImage),
    Popup("Sound"),
    Item("Record...", kCmdSoundRecord),
    Item("Stop", kCmdSoundStop),
    End(),
    Popup("Movie"),
    Item("Play...", kCmdMoviePlay),
    Item("Record...", kCmdMovieRecord),
    Item("Stop", kCmdMovieStop),
    End(),
    End(),
    Separator(),
    Item("E&xit", kCmdExit),
    End(),

    Popup("&System"),
    Item("&Reset    \tF1", kCmdReset),
    Check("&Pause\tF2", kCmdPause),
    Item("Step\tF9", kCmdStep),
    Separator(),
    Item("Save\tF5", kCmdSaveState),
    Item("Restore\tF7", kCmdRestoreState),
    Item("Save As...", kCmdSaveStateAs),
    Item("Restore from...", kCmdRestoreStateFrom),
    Popup("&State slot"),
    Check("Default", kSlotCommands[0]),
    Separator(),
    Check("Slot 0", kSlotCommands[1]),
    Check("Slot 1", kSlotCommands[2]),
    Check("Slot 2", kSlotCommands[3]),
    Check("Slot 3", kSlotCommands[4]),
    Check("Slot 4", kSlotCommands[5]),
    Check("Slot 5", kSlotCommands[6]),
    Check("Slot 6", kSlotCommands[7]),
    Check("Slot 7", kSlotCommands[8]),
    Check("Slot 8", kSlotCommands[9]),
    Check("Slot 9", kSlotCommands[10]),
    End(),
    Separator(),
    Check("Limit FPS\tF4", kCmdLimitFps),
    Popup("Region"),
    Check("NTSC", kCmdRegionNtsc),
    Check("PAL", kCmdRegionPal),
    Separator(),
    Check("Automatic", kCmdRegionAutomatic),
    End(),
    Separator(),
    Item("Cheat Search", kCmdCheatSearch),
    Item("&Debugger\tCtrl+D", kCmdDebugger, R::kRemovedAtStartup),
    End(),

    Popup("&Options"),
    Item("&Fullscreen\tAlt+Enter", kCmdFullscreen),
    Separator(),
    Item("&Video ...", kCmdVideo),
    Popup("&Audio"),
    Check("Enabled", kCmdAudioEnabled),
    Check("Stereo", kCmdStereo),
    Separator(),
    Item("Mixer ...", kCmdMixer),
    Item("Graph", kCmdGraph),
    End(),
    Item("&Input...", kCmdInput),
    Item("&Kaillera...", kCmdKaillera, R::kNeedsNetplay),
    Separator(),
    Item("&Cheats...\tCtrl+C", kCmdCheats),
    Item("&Settings...\tCtrl+S", kCmdSettings),
    Item("Rewind and Run-ahead...", kCmdRewindOptions),
    End(),

    Popup("&Help"),
    Item("&Contents...", kCmdContents),
    Separator(),
    Item("Homepage", kCmdHomepage),
    Item("&About", kCmdAbout),
    End(),
};

constexpr Accelerator kAccelerators[] = {
    {"F1", kCmdReset},
    {"F2", kCmdPause},
    {"Pause", kCmdPause},
    {"F3", kCmdCaptureImage},
    {"F4", kCmdLimitFps},
    {"F5", kCmdSaveState},
    {"F7", kCmdRestoreState},
    {"F9", kCmdStep},
    {"F12", kCmdClose},
    {"Backspace", kCmdClose},
    {"`", kSlotCommands[0]},
    {"0", kSlotCommands[1]},
    {"1", kSlotCommands[2]},
    {"2", kSlotCommands[3]},
    {"3", kSlotCommands[4]},
    {"4", kSlotCommands[5]},
    {"5", kSlotCommands[6]},
    {"6", kSlotCommands[7]},
    {"7", kSlotCommands[8]},
    {"8", kSlotCommands[9]},
    {"9", kSlotCommands[10]},
    {"Ctrl+O", kCmdOpen},
    {"Ctrl+R", kCmdRefreshDirectory},
    {"Ctrl+C", kCmdCheats},
    {"Ctrl+S", kCmdSettings},
    {"Ctrl+D", kCmdDebugger},
    // Enter on the main block and on the keypad are one key code on some systems and two here.
    {"Alt+Return", kCmdFullscreen},
    {"Alt+Enter", kCmdFullscreen},
};

constexpr EnablingRule kEnabling[] = {
    {kCmdClose, 0xE},           {kCmdInfo, 0xA},
    {kCmdSoundRecord, 0xE},     {kCmdCaptureImage, 0xA},
    {kCmdMovieRecord, 0xB},     {kCmdMoviePlay, 0x2},
    {kCmdPause, 0x6},           {kCmdReset, 0x6},
    {kCmdSaveState, 0x2},       {kCmdRestoreState, 0x2},
    {kCmdSaveStateAs, 0x2},     {kCmdRestoreStateFrom, 0x2},
    {kCmdDebugger, 0x2},        {kCmdCheatSearch, 0x2},
    {kCmdRegionPal, 0x1},       {kCmdRegionNtsc, 0x1},
    {kCmdRegionAutomatic, 0x1}, {kCmdCheats, 0x2},
    {kCmdKaillera, 0x1},        {kCmdFullscreen, 0xE},
};

bool IsDigitKey(std::string_view key) {
    return key.size() == 1 && key[0] >= '0' && key[0] <= '9';
}

}  // namespace

int SlotIndexOfCommand(int id) {
    const auto it = std::find(kSlotCommands.begin(), kSlotCommands.end(), id);
    return it == kSlotCommands.end() ? -1 : static_cast<int>(it - kSlotCommands.begin());
}

int RegionOfCommand(int id) {
    const auto it = std::find(kRegionCommands.begin(), kRegionCommands.end(), id);
    return it == kRegionCommands.end() ? -1 : static_cast<int>(it - kRegionCommands.begin());
}

std::span<const MenuEntry> MainMenuEntries() {
    return kMainMenu;
}

std::span<const Accelerator> AcceleratorTable() {
    return kAccelerators;
}

std::vector<Accelerator> AcceleratorsInUse(bool disableStateKeys) {
    std::vector<Accelerator> table;
    for (const Accelerator& a : kAccelerators) {
        if (disableStateKeys && IsDigitKey(a.key)) continue;
        table.push_back(a);
    }
    return table;
}

std::vector<std::string_view> AcceleratorKeys(std::span<const Accelerator> table, int id) {
    std::vector<std::string_view> keys;
    for (const Accelerator& a : table) {
        if (a.id == id) keys.emplace_back(a.key);
    }
    return keys;
}

uint32_t ProgramState(bool loaded, bool nsf, bool netplay) {
    uint32_t state = loaded ? kStateGame : kStateNoGame;
    if (nsf) state |= kStateNsf;
    if (netplay) state |= kStateNetplay;
    return state;
}

std::span<const EnablingRule> EnablingTable() {
    return kEnabling;
}

std::vector<std::pair<int, bool>> MenuEnabling(uint32_t state, bool movieOpen) {
    std::vector<std::pair<int, bool>> out;
    for (const EnablingRule& rule : kEnabling) {
        out.emplace_back(rule.id, EnabledByMask(rule.mask, state));
    }
    out.emplace_back(kCmdStep, false);
    out.emplace_back(kCmdSoundStop, false);
    if (movieOpen) {
        out.emplace_back(kCmdMovieRecord, false);
        out.emplace_back(kCmdMovieStop, true);
    } else {
        out.emplace_back(kCmdMovieStop, false);
    }
    return out;
}

}  // namespace quil
