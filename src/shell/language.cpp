#include "shell/language.h"

#include <mutex>

namespace quil {
namespace {

struct LanguageSelection {
    std::mutex mutex;
    std::vector<std::filesystem::path> folders;
    std::string fileName;
};

LanguageSelection& Selection() {
    static LanguageSelection selection;
    return selection;
}

}  // namespace

void SetLanguageFolders(std::vector<std::filesystem::path> folders) {
    LanguageSelection& s = Selection();
    std::lock_guard lock(s.mutex);
    s.folders = std::move(folders);
}

void SelectLanguage(std::string fileName) {
    LanguageSelection& s = Selection();
    std::lock_guard lock(s.mutex);
    s.fileName = std::move(fileName);
}

bool LanguageInUse() {
    LanguageSelection& s = Selection();
    std::lock_guard lock(s.mutex);
    return !s.fileName.empty();
}

std::string GetText(std::string_view key) { return std::string(key); }

std::string UiText(std::string_view key, std::string_view english) {
    return LanguageInUse() ? GetText(key) : std::string(english);
}

std::vector<LanguageChoice> ListLanguages() { return {}; }

}  // namespace quil
