#include "shell/settings.h"

#include <algorithm>
#include <utility>

namespace quil {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kDirectory = "Directory";
constexpr std::string_view kProduct = "Quil";
constexpr std::string_view kFullScreen = "FullScreen";
constexpr std::string_view kPosition = "Position";
constexpr std::string_view kRecentFiles = "Recent Files";
constexpr std::string_view kRecentDirs = "Recent Dirs";
constexpr std::array<std::string_view, 2> kInputKeys = {"Input1", "Input2"};

struct FieldLimit {
    uint32_t mask;
    uint32_t max;
};
constexpr FieldLimit kFieldLimits[] = {
    {kOptionBrowserSort, kSortBattery},         {kOptionRegion, kRegionAutomatic},
    {kOptionBrowserView, kBrowserArtwork},      {kOptionWindowedSize, kMaxWindowedSize},
    {kOptionWindowedMethod, kMaxDrawingMethod}, {kOptionFullscreenMethod, kMaxDrawingMethod},
};

std::string PositionKey(std::string_view name, std::string_view edge) {
    return std::string(name) + " " + std::string(edge);
}

}  // namespace

uint32_t SanitizeOptions(uint32_t options) {
    options &= kOptionsDefined;
    for (const FieldLimit& f : kFieldLimits) {
        if (OptionField(options, f.mask) > f.max)
            options = (options & ~f.mask) | (kDefaultOptions & f.mask);
    }
    return options;
}

Settings DefaultSettings(const SettingsEnvironment& env) {
    Settings s;
    s.lastFolder = env.homeFolder.string();
    s.savesFolder = ".\\saves";
    s.screenshotsFolder = ".\\screenshots";
    s.browserFolder = s.lastFolder;
    s.input = {DefaultPortConfig(0), DefaultPortConfig(1)};
    s.options2 = kDefaultOptions;
    s.fullscreenWidth = env.monitorWidth;
    s.fullscreenHeight = env.monitorHeight;
    return s;
}

Settings LoadSettings(const IniFile& ini, const SettingsEnvironment& env) {
    Settings s = DefaultSettings(env);
    s.lastFolder = ini.GetText(kDirectory, "Last", s.lastFolder);
    s.romFolder = ini.GetText(kDirectory, "Rom", s.romFolder);
    s.language = ini.GetText(kProduct, "Language", s.language);
    s.savesFolder = ini.GetText(kDirectory, "Saves", s.savesFolder);
    s.screenshotsFolder = ini.GetText(kDirectory, "Screenshots", s.screenshotsFolder);
    s.browserFolder = ini.GetText(kDirectory, "Browser", s.lastFolder);
    s.kailleraServer = ini.GetText("Kaillera", "Server", s.kailleraServer);
    s.kailleraNick = ini.GetText("Kaillera", "Nick", s.kailleraNick);
    s.kailleraConnection = ini.GetInt("Kaillera", "Connection", s.kailleraConnection);
    if (s.kailleraConnection < 1 || s.kailleraConnection > 6) s.kailleraConnection = 1;
    s.aviCodec = ini.GetText("Avi", "Codec", s.aviCodec);
    s.aviQuality = ini.GetInt("Avi", "Quality", s.aviQuality);
    if (s.aviQuality < 0 || s.aviQuality > 100) s.aviQuality = 75;
    // A size below one pixel means nothing to the display; it counts as missing.
    s.fullscreenWidth = ini.GetInt(kFullScreen, "width", 0);
    s.fullscreenHeight = ini.GetInt(kFullScreen, "height", 0);
    if (s.fullscreenWidth < 1) s.fullscreenWidth = env.monitorWidth;
    if (s.fullscreenHeight < 1) s.fullscreenHeight = env.monitorHeight;

    for (int port = 0; port < 2; ++port) {
        std::array<uint8_t, kPortConfigSize> bytes;
        if (ini.GetStruct(kProduct, kInputKeys[port], bytes))
            s.input[port] = DecodePortConfig(bytes);
    }

    std::array<uint8_t, 4> word;
    if (ini.GetStruct(kProduct, "options2", word)) {
        const uint32_t raw = static_cast<uint32_t>(word[0]) | static_cast<uint32_t>(word[1]) << 8 |
                             static_cast<uint32_t>(word[2]) << 16 |
                             static_cast<uint32_t>(word[3]) << 24;
        s.options2 = SanitizeOptions(raw);
    }

    s.paletteName = ini.GetText(kProduct, "palette-name", "");
    // Values outside their range count as missing.
    const auto bounded = [&](const char* key, uint32_t low, uint32_t high, uint32_t fallback) {
        const int32_t v = ini.GetInt(kProduct, key, static_cast<int32_t>(fallback));
        return v >= static_cast<int32_t>(low) && v <= static_cast<int32_t>(high)
                   ? static_cast<uint32_t>(v)
                   : fallback;
    };
    s.rewindSeconds = bounded("RewindSeconds", 0, kMaxRewindSeconds, kDefaultRewindSeconds);
    s.rewindSpeed = bounded("RewindSpeed", 1, 2, 1);
    s.runAheadFrames = bounded("RunAhead", 0, 4, 0);
    std::string key = ini.GetText(kProduct, "RewindKey", kDefaultRewindKey);
    if (!key.empty()) s.rewindKey = std::move(key);
    s.recentFiles = ini.GetList(kRecentFiles, kRecentCapacity);
    s.recentDirs = ini.GetList(kRecentDirs, kRecentCapacity);
    return s;
}

Settings LoadSettings(const fs::path& iniPath, const SettingsEnvironment& env) {
    IniFile ini;
    if (LoadIniFile(iniPath, ini) != IniLoad::kLoaded) return DefaultSettings(env);
    return LoadSettings(ini, env);
}

void StoreSettings(const Settings& s, IniFile& ini) {
    ini.SetText(kDirectory, "Saves", s.savesFolder);
    ini.SetText(kDirectory, "Rom", s.romFolder);
    ini.SetText(kDirectory, "Last", s.lastFolder);
    ini.SetText(kDirectory, "Screenshots", s.screenshotsFolder);
    ini.SetText(kDirectory, "Browser", s.browserFolder);
    ini.SetText("Kaillera", "Server", s.kailleraServer);
    ini.SetText("Kaillera", "Nick", s.kailleraNick);
    ini.SetInt("Kaillera", "Connection", s.kailleraConnection);
    if (!s.aviCodec.empty()) {
        ini.SetText("Avi", "Codec", s.aviCodec);
        ini.SetInt("Avi", "Quality", s.aviQuality);
    }
    ini.SetInt(kFullScreen, "width", s.fullscreenWidth);
    ini.SetInt(kFullScreen, "height", s.fullscreenHeight);
    for (int port = 0; port < 2; ++port)
        ini.SetStruct(kProduct, kInputKeys[port], EncodePortConfig(s.input[port]));
    const std::array<uint8_t, 4> word = {
        static_cast<uint8_t>(s.options2), static_cast<uint8_t>(s.options2 >> 8),
        static_cast<uint8_t>(s.options2 >> 16), static_cast<uint8_t>(s.options2 >> 24)};
    ini.SetStruct(kProduct, "options2", word);
    ini.SetText(kProduct, "Language", s.language);
    if (s.customPalette)
        ini.SetText(kProduct, "palette-name", s.paletteName);
    else
        ini.DeleteKey(kProduct, "palette-name");
    ini.SetInt(kProduct, "RewindSeconds", static_cast<int32_t>(s.rewindSeconds));
    ini.SetInt(kProduct, "RewindSpeed", static_cast<int32_t>(s.rewindSpeed));
    ini.SetInt(kProduct, "RunAhead", static_cast<int32_t>(s.runAheadFrames));
    ini.SetText(kProduct, "RewindKey", s.rewindKey);
    const auto newest = [](const std::vector<std::string>& list) {
        return std::vector<std::string>(
            list.begin(),
            list.begin() + static_cast<std::ptrdiff_t>(std::min(list.size(), kRecentCapacity)));
    };
    ini.SetList(kRecentFiles, newest(s.recentFiles));
    ini.SetList(kRecentDirs, newest(s.recentDirs));
}

bool SaveSettings(const Settings& settings, const fs::path& iniPath, const WriteBytesFn& write) {
    return UpdateIniFile(
        iniPath,
        [&](IniFile& ini) {
            StoreSettings(settings, ini);
            return true;
        },
        write);
}

std::optional<WindowRect> LoadWindowRect(const IniFile& ini, std::string_view name) {
    const auto left = ini.GetInt(kPosition, PositionKey(name, "Left"));
    const auto top = ini.GetInt(kPosition, PositionKey(name, "Top"));
    const auto right = ini.GetInt(kPosition, PositionKey(name, "Right"));
    const auto bottom = ini.GetInt(kPosition, PositionKey(name, "Bottom"));
    if (!left || !top || !right || !bottom) return std::nullopt;
    return WindowRect{*left, *top, *right, *bottom};
}

std::optional<WindowRect> LoadWindowRect(const fs::path& iniPath, std::string_view name) {
    IniFile ini;
    if (LoadIniFile(iniPath, ini) != IniLoad::kLoaded) return std::nullopt;
    return LoadWindowRect(ini, name);
}

bool SaveWindowRect(const fs::path& iniPath, std::string_view name, const WindowRect& r) {
    return UpdateIniFile(iniPath, [&](IniFile& ini) {
        return ini.SetInt(kPosition, PositionKey(name, "Top"), r.top) &&
               ini.SetInt(kPosition, PositionKey(name, "Left"), r.left) &&
               ini.SetInt(kPosition, PositionKey(name, "Bottom"), r.bottom) &&
               ini.SetInt(kPosition, PositionKey(name, "Right"), r.right);
    });
}

std::optional<int64_t> LoadUpdateTime(const fs::path& iniPath) {
    IniFile ini;
    std::array<uint8_t, 8> b;
    if (LoadIniFile(iniPath, ini) != IniLoad::kLoaded || !ini.GetStruct(kProduct, "UpdateTime", b))
        return std::nullopt;
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i) v = v << 8 | b[i];
    return static_cast<int64_t>(v);
}

bool SaveUpdateTime(const fs::path& iniPath, int64_t seconds) {
    std::array<uint8_t, 8> b;
    for (int i = 0; i < 8; ++i)
        b[i] = static_cast<uint8_t>(static_cast<uint64_t>(seconds) >> (8 * i));
    return UpdateIniFile(iniPath,
                         [&](IniFile& ini) { return ini.SetStruct(kProduct, "UpdateTime", b); });
}

std::optional<fs::path> CustomPaletteFile(const fs::path& home, std::string_view name) {
    if (name.empty() || name == "." || name == ".." ||
        name.find_first_of(std::string_view("/\\\0", 3)) != name.npos)
        return std::nullopt;
    return home / "palettes" / fs::path(name);
}

}  // namespace quil
