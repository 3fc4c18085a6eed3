// User-interface texts. The English texts are built into each caller; while a language file is
// selected, every text is looked up by its key ("quil.file.open") in that file instead, and a
// key the file lacks shows the key's own name.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace quil {

// The folders searched for "*.msg" files, in order (the home folder's "languages", then the
// shipped one).
void SetLanguageFolders(std::vector<std::filesystem::path> folders);
// Selects the language by its file name ("Deutsch.msg"); an empty name is English.
void SelectLanguage(std::string fileName);
// True while a language file is selected.
bool LanguageInUse();
// The selected file's text for the key, or the key itself when the file or the key is missing.
std::string GetText(std::string_view key);
// The text every caller shows: `english` while no language is in use, GetText(key) otherwise.
std::string UiText(std::string_view key, std::string_view english);

// A language offered in the language lists.
struct LanguageChoice {
    std::string displayName;  // "Information"/"Language" of the file
    std::string fileName;     // the value of the "Language" setting that selects it
};
// Every "*.msg" file of the language folders that names its language.
std::vector<LanguageChoice> ListLanguages();

}  // namespace quil
