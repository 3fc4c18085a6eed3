#include "platform/home_folder.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <system_error>

namespace quil {
namespace {

namespace fs = std::filesystem;

std::string EnvText(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

bool HasFile(const fs::path& folder, const char* name) {
    std::error_code ec;
    return !folder.empty() && fs::exists(folder / name, ec);
}

}  // namespace

fs::path ChooseHomeFolder(const HomeFolderSources& s) {
    if (!s.quilHome.empty()) {
        const fs::path p(s.quilHome);
        return (p.is_absolute() ? p : s.currentFolder / p).lexically_normal();
    }
    if (HasFile(s.executableFolder, "portable") || HasFile(s.executableFolder, "Quil.ini"))
        return s.executableFolder;
    // The XDG base-directory rules ignore a relative $XDG_DATA_HOME.
    const fs::path xdg(s.xdgDataHome);
    if (xdg.is_absolute()) return xdg / "quil";
    fs::path home(s.userHome);
    if (!home.is_absolute()) home = s.currentFolder / home;
    return (home / ".local" / "share" / "quil").lexically_normal();
}

HomeFolderSources CurrentHomeFolderSources() {
    HomeFolderSources s;
    s.quilHome = EnvText("QUIL_HOME");
    s.xdgDataHome = EnvText("XDG_DATA_HOME");
    s.userHome = EnvText("HOME");
    if (s.userHome.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid()); pw && pw->pw_dir) s.userHome = pw->pw_dir;
    }
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    if (!ec) s.executableFolder = exe.parent_path();
    s.currentFolder = fs::current_path(ec);
    return s;
}

const fs::path& HomeFolder() {
    static const fs::path home = [] {
        fs::path p = ChooseHomeFolder(CurrentHomeFolderSources());
        std::error_code ec;
        fs::create_directories(p, ec);
        return p;
    }();
    return home;
}

fs::path SettingsFilePath(const fs::path& home) {
    return home / "Quil.ini";
}

bool IsRelativeSettingPath(std::string_view setting) {
    return setting.empty() || setting.front() != '/';
}

fs::path ResolveSettingFolder(const fs::path& home, std::string_view setting) {
    if (!IsRelativeSettingPath(setting)) return fs::path(setting);
    fs::path out = home;
    while (!setting.empty()) {
        const size_t sep = setting.find_first_of("\\/");
        const std::string_view part = setting.substr(0, sep);
        setting.remove_prefix(sep == setting.npos ? setting.size() : sep + 1);
        if (!part.empty() && part != ".") out /= fs::path(part);
    }
    return out;
}

std::filesystem::path ShippedDataFolder(const std::filesystem::path& executableFolder) {
    return executableFolder.parent_path() / "share" / "quil";
}

}  // namespace quil
