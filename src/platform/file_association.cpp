#include "platform/file_association.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>
#include <string_view>
#include <vector>

#include "platform/atomic_file.h"

namespace quil {

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kDefaultsSection = "[Default Applications]";

std::filesystem::path AbsoluteEnvFolder(const char* name, const fs::path& fallback) {
    const char* v = std::getenv(name);
    if (v && *v && fs::path(v).is_absolute()) return v;
    return fallback;
}

std::string_view Trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

std::vector<std::string> Lines(const std::string& text) {
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

bool IsSectionLine(std::string_view line) {
    line = Trimmed(line);
    return !line.empty() && line.front() == '[';
}

// The value of a "type=value" line for the NES type, if the line is one.
bool IsNesLine(std::string_view line, std::string_view* value = nullptr) {
    line = Trimmed(line);
    const size_t eq = line.find('=');
    if (eq == line.npos || Trimmed(line.substr(0, eq)) != kNesMimeType) return false;
    if (value) *value = Trimmed(line.substr(eq + 1));
    return true;
}

std::optional<std::string> ReadWholeFile(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

}  // namespace

XdgFolders CurrentXdgFolders() {
    const char* home = std::getenv("HOME");
    const fs::path user = home && *home ? fs::path(home) : fs::path("/");
    return {AbsoluteEnvFolder("XDG_CONFIG_HOME", user / ".config"),
            AbsoluteEnvFolder("XDG_DATA_HOME", user / ".local" / "share")};
}

bool IsAssociated(const XdgFolders& folders) {
    const auto text = ReadWholeFile(folders.configHome / "mimeapps.list");
    if (!text) return false;
    bool inDefaults = false;
    for (const std::string& line : Lines(*text)) {
        if (IsSectionLine(line)) {
            inDefaults = Trimmed(line) == kDefaultsSection;
            continue;
        }
        std::string_view value;
        if (inDefaults && IsNesLine(line, &value)) {
            return Trimmed(value.substr(0, value.find(';'))) == kDesktopFileName;
        }
    }
    return false;
}

std::string WithNesDefault(const std::string& mimeapps, bool on) {
    const std::string entry = std::string(kNesMimeType) + "=" + kDesktopFileName;
    std::vector<std::string> out;
    bool inDefaults = false;
    bool sawDefaults = false;
    bool written = false;
    for (const std::string& line : Lines(mimeapps)) {
        if (IsSectionLine(line)) {
            inDefaults = Trimmed(line) == kDefaultsSection;
            out.push_back(line);
            if (inDefaults && !sawDefaults && on) {
                out.push_back(entry);
                written = true;
            }
            sawDefaults = sawDefaults || inDefaults;
            continue;
        }
        if (inDefaults && IsNesLine(line)) continue;  // replaced above, or removed
        out.push_back(line);
    }
    if (on && !written) {
        if (!out.empty() && !Trimmed(out.back()).empty()) out.emplace_back();
        out.emplace_back(kDefaultsSection);
        out.push_back(entry);
    }
    std::string text;
    for (const std::string& line : out) text += line + "\n";
    return text;
}

std::string DesktopEntryText(const fs::path& program) {
    const std::string path = program.string();
    if (path.empty() || path.find_first_of(std::string_view("\n\r\0", 3)) != path.npos) return {};
    // Inside a quoted argument '"', '`', '$' and '\' take a backslash, '%' is doubled; the
    // desktop file's own string escaping then doubles every backslash.
    std::string quoted = "\"";
    for (const char c : path) {
        if (c == '"' || c == '`' || c == '$') {
            quoted += "\\\\";
            quoted += c;
        } else if (c == '\\') {
            quoted += "\\\\\\\\";
        } else if (c == '%') {
            quoted += "%%";
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=Quil\n"
           "GenericName=NES Emulator\n"
           "Comment=Play NES and Famicom games\n"
           "Exec=" +
           quoted +
           " %f\n"
           "Icon=quil\n"
           "Terminal=false\n"
           "Categories=Game;Emulator;\n"
           "MimeType=" +
           kNesMimeType + ";\n";
}

bool SetAssociation(const XdgFolders& folders, bool on, const fs::path& program) {
    const std::string entry = DesktopEntryText(program);
    if (entry.empty()) return false;
    std::error_code ec;
    const fs::path applications = folders.dataHome / "applications";
    fs::create_directories(applications, ec);
    if (!WriteFileAtomically(applications / kDesktopFileName, entry)) return false;
    const fs::path list = folders.configHome / "mimeapps.list";
    const auto text = ReadWholeFile(list);
    if (!text && !on) return true;  // nothing to remove
    fs::create_directories(folders.configHome, ec);
    return WriteFileAtomically(list, WithNesDefault(text.value_or(""), on));
}

}  // namespace quil
