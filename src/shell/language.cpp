#include "shell/language.h"

#include <algorithm>
#include <mutex>
#include <optional>
#include <system_error>

#include "platform/ini_file.h"
#include "shell/language_file.h"

namespace quil {
namespace {

namespace fs = std::filesystem;

bool EqualNoCase(std::string_view a, std::string_view b) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [&](char x, char y) { return lower(x) == lower(y); });
}

// The setting names a file of a language folder; anything else (a path, "..", a NUL byte)
// selects no file, so that the settings file cannot point the lookups elsewhere.
bool IsPlainFileName(std::string_view name) {
    return !name.empty() && name != "." && name != ".." &&
           name.find_first_of(std::string_view("/\0", 2)) == std::string_view::npos;
}

bool IsRegularFile(const fs::path& path) {
    std::error_code ec;
    return fs::is_regular_file(path, ec);
}

// The selected file: the first folder that holds it under that name, else the first that holds
// it with other letter case (the setting is matched without regard to case, as in the lists).
std::optional<fs::path> FindLanguageFile(const std::vector<fs::path>& folders,
                                         std::string_view name) {
    if (!IsPlainFileName(name)) return std::nullopt;
    for (const fs::path& folder : folders) {
        fs::path path = folder / name;
        if (IsRegularFile(path)) return path;
    }
    for (const fs::path& folder : folders) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            if (EqualNoCase(it->path().filename().string(), name) && IsRegularFile(it->path()))
                return it->path();
        }
    }
    return std::nullopt;
}

bool IsLanguageFileName(const fs::path& path) {
    return EqualNoCase(path.extension().string(), ".msg");
}

struct LoadedFile {
    fs::path path;
    fs::file_time_type time;
    std::uintmax_t size = 0;
    LanguageFile file;
};

struct LanguageSelection {
    std::mutex mutex;
    std::vector<fs::path> folders;
    std::string fileName;
    std::optional<LoadedFile> loaded;  // the parsed selected file, while it is unchanged
};

LanguageSelection& Selection() {
    static LanguageSelection selection;
    return selection;
}

// The parsed selected file, read again when it moved or changed since the last lookup; null
// when it is missing. Called with the mutex held.
const LanguageFile* SelectedFile(LanguageSelection& s) {
    const auto path = FindLanguageFile(s.folders, s.fileName);
    if (!path) {
        s.loaded.reset();
        return nullptr;
    }
    std::error_code timeError, sizeError;
    const fs::file_time_type time = fs::last_write_time(*path, timeError);
    const std::uintmax_t size = fs::file_size(*path, sizeError);
    if (s.loaded && !timeError && !sizeError && s.loaded->path == *path && s.loaded->time == time &&
        s.loaded->size == size) {
        return &s.loaded->file;
    }
    s.loaded.reset();
    if (timeError || sizeError) return nullptr;
    // An unreadable file is remembered as one without texts, so that it is not read again at
    // every lookup until it changes.
    IniFile ini;
    const bool read = LoadIniFile(*path, ini) == IniLoad::kLoaded;
    s.loaded = LoadedFile{*path, time, size, read ? LanguageFileFrom(ini) : LanguageFile{}};
    return &s.loaded->file;
}

}  // namespace

void SetLanguageFolders(std::vector<std::filesystem::path> folders) {
    LanguageSelection& s = Selection();
    std::lock_guard lock(s.mutex);
    s.folders = std::move(folders);
    s.loaded.reset();
}

void SelectLanguage(std::string fileName) {
    LanguageSelection& s = Selection();
    std::lock_guard lock(s.mutex);
    s.fileName = std::move(fileName);
    s.loaded.reset();
}

bool LanguageInUse() {
    LanguageSelection& s = Selection();
    std::lock_guard lock(s.mutex);
    return !s.fileName.empty();
}

std::string GetText(std::string_view key) {
    LanguageSelection& s = Selection();
    std::lock_guard lock(s.mutex);
    if (const LanguageFile* file = SelectedFile(s)) {
        if (const std::string* text = FindLanguageText(*file, key)) return *text;
    }
    return std::string(key);
}

std::string UiText(std::string_view key, std::string_view english) {
    return LanguageInUse() ? GetText(key) : std::string(english);
}

std::vector<LanguageChoice> ListLanguages() {
    std::vector<fs::path> folders;
    {
        LanguageSelection& s = Selection();
        std::lock_guard lock(s.mutex);
        folders = s.folders;
    }
    std::vector<LanguageChoice> choices;
    std::vector<std::string> seen;  // a file of the home folder hides a shipped one of its name
    for (const fs::path& folder : folders) {
        std::error_code ec;
        for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
            const fs::path& path = it->path();
            std::string name = path.filename().string();
            if (!IsLanguageFileName(path) || !IsRegularFile(path)) continue;
            if (std::find(seen.begin(), seen.end(), name) != seen.end()) continue;
            seen.push_back(name);
            IniFile ini;
            if (LoadIniFile(path, ini) != IniLoad::kLoaded) continue;
            std::string display = CleanLanguageText(ini.GetText("Information", "Language", ""));
            if (display.empty()) continue;
            choices.push_back(LanguageChoice{std::move(display), std::move(name)});
        }
    }
    std::sort(choices.begin(), choices.end(), [](const LanguageChoice& a, const LanguageChoice& b) {
        return a.displayName != b.displayName ? a.displayName < b.displayName
                                              : a.fileName < b.fileName;
    });
    return choices;
}

}  // namespace quil
