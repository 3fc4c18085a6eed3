#include "libretro/core_language.h"

#include <dlfcn.h>

#include <string>
#include <system_error>

#include "shell/language.h"

namespace quil::libretro {

namespace {

const char* LanguageFileFor(unsigned language) {
    switch (language) {
        case RETRO_LANGUAGE_GERMAN:
            return "deutsch.msg";
        case RETRO_LANGUAGE_FRENCH:
            return "francais.msg";
        default:
            return nullptr;
    }
}

// The file this code was loaded from: the core.
std::filesystem::path CoreFile() {
    Dl_info info{};
    if (dladdr(reinterpret_cast<const void*>(&LanguageFileFor), &info) == 0 || !info.dli_fname) {
        return {};
    }
    return info.dli_fname;
}

}  // namespace

std::filesystem::path ShippedLanguageFolder(const std::filesystem::path& coreFile) {
    std::filesystem::path folder = coreFile.parent_path();
    for (int up = 0; up < 3 && !folder.empty(); ++up, folder = folder.parent_path()) {
        const std::filesystem::path languages =
            folder.parent_path() / "share" / "quil" / "languages";
        std::error_code ec;
        if (std::filesystem::is_directory(languages, ec)) return languages;
        if (folder == folder.parent_path()) break;
    }
    return {};
}

void SelectFrontendLanguage(const Frontend& f) {
    unsigned language = RETRO_LANGUAGE_ENGLISH;
    Environment(f, RETRO_ENVIRONMENT_GET_LANGUAGE, &language);
    const char* file = LanguageFileFor(language);
    const std::filesystem::path folder = file ? ShippedLanguageFolder(CoreFile()) : "";
    std::error_code ec;
    if (folder.empty() || !std::filesystem::is_regular_file(folder / file, ec)) {
        SelectLanguage("");
        return;
    }
    SetLanguageFolders({folder});
    SelectLanguage(file);
}

}  // namespace quil::libretro
