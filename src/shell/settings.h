// The user's settings, kept in Quil.ini in the home folder. They are read once at start-up and
// written once at exit; in between they live only in memory. Window positions and the time of
// the last version check are the exception: they are written to the file at once.
#pragma once

#include <array>
#include <bit>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "input/port_config.h"
#include "platform/ini_file.h"

namespace quil {

// The option word `options2`. Single bits are flags; fields of several bits are read and
// changed with OptionField / WithOptionField. Bits outside kOptionsDefined are always 0.
inline constexpr uint32_t kOptionBrowserSort = 0x7;         // field, BrowserSort
inline constexpr uint32_t kOptionRegion = 0x18;             // field, RegionSetting
inline constexpr uint32_t kOptionSleepInBackground = 0x20;  // pause while unfocused
inline constexpr uint32_t kOptionIpsWithoutAsking = 0x40;   // apply IPS patches unasked
inline constexpr uint32_t kOptionBrowserView = 0x180;       // field, BrowserView
inline constexpr uint32_t kOptionShowStartupDialog = 0x200;
inline constexpr uint32_t kOptionAudioEnabled = 0x400;
inline constexpr uint32_t kOptionStereo = 0x800;
inline constexpr uint32_t kOptionWindowedSize = 0x7000;        // field, index 0-3: (index + 1) x
                                                               // 256 by (index + 1) x 224
inline constexpr uint32_t kOptionFullscreenOnOpen = 0x8000;    // not during netplay
inline constexpr uint32_t kOptionTripleBuffering = 0x10000;    // with vertical sync, full screen
inline constexpr uint32_t kOptionWindowedMethod = 0xE0000;     // field, drawing method 0-6
inline constexpr uint32_t kOptionFullscreenMethod = 0x700000;  // field, drawing method 0-6
inline constexpr uint32_t kOptionStretchFullscreen = 0x800000;
inline constexpr uint32_t kOptionVsyncWindowed = 0x1000000;
inline constexpr uint32_t kOptionVersionCheck = 0x2000000;
inline constexpr uint32_t kOptionRgbPalette = 0x4000000;  // built-in RGB palette, not YUV
inline constexpr uint32_t kOptionsDefined = 0x7FFFFFF;
// Region automatic, "Small Icon" browser, start-up dialog, audio on in mono, 512x448,
// version check on.
inline constexpr uint32_t kDefaultOptions = 0x02001690;

enum BrowserSort : uint32_t { kSortName, kSortSize, kSortMapper, kSortBattery };
enum RegionSetting : uint32_t { kRegionNtsc, kRegionPal, kRegionAutomatic };
enum BrowserView : uint32_t { kBrowserHidden, kBrowserSmallIcon, kBrowserArtwork };
inline constexpr uint32_t kMaxWindowedSize = 3;
inline constexpr uint32_t kMaxDrawingMethod = 6;

constexpr uint32_t OptionField(uint32_t options, uint32_t mask) {
    return (options & mask) >> std::countr_zero(mask);
}
constexpr uint32_t WithOptionField(uint32_t options, uint32_t mask, uint32_t value) {
    return (options & ~mask) | ((value << std::countr_zero(mask)) & mask);
}
constexpr uint32_t WithOption(uint32_t options, uint32_t bit, bool on) {
    return on ? options | bit : options & ~bit;
}
// Clears the reserved bits and puts every field holding a value without meaning (region 3,
// browser view 3, sort column above 3, windowed size above 3, drawing method above 6) back to
// its default, so that no reader indexes past its table.
uint32_t SanitizeOptions(uint32_t options);

inline constexpr size_t kRecentCapacity = 10;

inline constexpr uint32_t kDefaultRewindSeconds = 60;
inline constexpr uint32_t kMaxRewindSeconds = 600;
// Backspace closes the game, so the key beside it rewinds.
inline constexpr const char* kDefaultRewindKey = "\\";

struct Settings {
    // Section "Directory".
    std::string lastFolder;         // "Last": folder of the last opened cartridge
    std::string romFolder;          // "Rom": netplay ROM folder
    std::string savesFolder;        // "Saves": battery RAM and save states
    std::string screenshotsFolder;  // "Screenshots"
    std::string browserFolder;      // "Browser": folder shown by the ROM browser
    // Section "Quil".
    std::string language;                 // "Language": file name; empty = built-in English
    std::array<PortConfig, 2> input;      // "Input1", "Input2"
    uint32_t options2 = kDefaultOptions;  // "options2"
    std::string paletteName;              // "palette-name", in the palettes folder
    bool customPalette = false;           // not stored: true while paletteName is loaded and in use
    // Section "Kaillera": the netplay client window's server ("host:port"), nickname and
    // connection type (1 LAN ... 6 Bad).
    std::string kailleraServer;
    std::string kailleraNick;
    int32_t kailleraConnection = 1;
    // Section "Avi": the video encoder chosen last for AVI captures (FFmpeg's name; empty = the
    // uncompressed default) and its quality 0-100.
    std::string aviCodec;
    int32_t aviQuality = 75;
    // Rewind and run-ahead.
    uint32_t rewindSeconds = kDefaultRewindSeconds;  // "RewindSeconds": the ring; 0 = off
    uint32_t rewindSpeed = 1;                        // "RewindSpeed": frames back per frame, 1-2
    uint32_t runAheadFrames = 0;                     // "RunAhead": 0-4
    std::string rewindKey = kDefaultRewindKey;       // "RewindKey": held to rewind (a key name)
    // Section "FullScreen".
    int32_t fullscreenWidth = 0;   // "width"
    int32_t fullscreenHeight = 0;  // "height"
    // Sections "Recent Files" and "Recent Dirs", newest first, at most kRecentCapacity each.
    std::vector<std::string> recentFiles;
    std::vector<std::string> recentDirs;
    bool operator==(const Settings&) const = default;
};

// What the defaults depend on.
struct SettingsEnvironment {
    std::filesystem::path homeFolder;  // default of "Last" (and so of "Browser")
    int32_t monitorWidth = 0;          // size of the monitor holding the main window: defaults
    int32_t monitorHeight = 0;         // of the full-screen mode
};

// Every setting as on a fresh start without Quil.ini.
Settings DefaultSettings(const SettingsEnvironment& env);
// Reads every setting; missing keys, and struct values of the wrong length or checksum, give
// the defaults. The option word is sanitized and a full-screen width or height below 1 counts as
// missing.
// customPalette is left false: the caller sets it once the palette file has been loaded.
Settings LoadSettings(const IniFile& ini, const SettingsEnvironment& env);
// The same from a file; a missing or unreadable file gives every default.
Settings LoadSettings(const std::filesystem::path& iniPath, const SettingsEnvironment& env);

// Writes every setting into the document: "palette-name" only while customPalette is set
// (otherwise the key is removed); each recent list replaces its whole section. A value that
// cannot be stored in a line (a line break in a path) leaves that key as it was.
void StoreSettings(const Settings& settings, IniFile& ini);
// Stores the settings into the file as it is on disk now (keeping other sections such as the
// cheat states and the window positions) and replaces it atomically. False on failure; the
// caller then shows kSaveSettingsFailed.
bool SaveSettings(const Settings& settings, const std::filesystem::path& iniPath,
                  const WriteBytesFn& write = {});
inline constexpr const char* kSaveSettingsFailed = "Unable to save preferences to Quil.ini";

// Window rectangles in screen coordinates, section "Position", keys "<name> Left" and so on.
struct WindowRect {
    int32_t left = 0;
    int32_t top = 0;
    int32_t right = 0;
    int32_t bottom = 0;
    bool operator==(const WindowRect&) const = default;
};
// The rectangle saved under a name ("Main", "Browser", "Search"), only when all four values
// are present.
std::optional<WindowRect> LoadWindowRect(const IniFile& ini, std::string_view name);
std::optional<WindowRect> LoadWindowRect(const std::filesystem::path& iniPath,
                                         std::string_view name);
// Writes the four values to the file at once (in the order Top, Left, Bottom, Right).
bool SaveWindowRect(const std::filesystem::path& iniPath, std::string_view name,
                    const WindowRect& rect);

// "UpdateTime": seconds since 1970-01-01 UTC of the last start with the version check on.
std::optional<int64_t> LoadUpdateTime(const std::filesystem::path& iniPath);
// Writes it to the file at once.
bool SaveUpdateTime(const std::filesystem::path& iniPath, int64_t seconds);

// The file of a custom palette: the palettes folder of the home folder joined with the name;
// none for a name that is empty or would lead out of that folder.
std::optional<std::filesystem::path> CustomPaletteFile(const std::filesystem::path& home,
                                                       std::string_view name);

}  // namespace quil
