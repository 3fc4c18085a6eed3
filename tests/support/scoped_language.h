// A language selection for one test: the language folders and the selected file, put back to
// none (English) when the test ends, since the selection is shared by the whole process.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

#include "shell/language.h"

namespace quil::test {

class ScopedLanguage {
public:
    ScopedLanguage(std::vector<std::filesystem::path> folders, std::string fileName) {
        SetLanguageFolders(std::move(folders));
        SelectLanguage(std::move(fileName));
    }
    ~ScopedLanguage() {
        SelectLanguage("");
        SetLanguageFolders({});
    }
    ScopedLanguage(const ScopedLanguage&) = delete;
    ScopedLanguage& operator=(const ScopedLanguage&) = delete;
};

}  // namespace quil::test
