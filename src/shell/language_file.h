// One language file ("*.msg") read into memory: an INI text whose values are UTF-8, with the
// language's display name under "Information"/"Language" and the texts under "Strings", one key
// per text ("quil.file.open=&Öffnen...\tStrg+O").
//
// A language file is outside input: any bytes are accepted. Every text taken from it is valid
// UTF-8 (a byte that does not start or continue a character becomes U+FFFD), ends at a NUL
// byte, and keeps at most kLanguageTextLimit characters, cut between two characters.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <unordered_map>

namespace quil {

class IniFile;

inline constexpr size_t kLanguageTextLimit = 255;

struct LanguageFile {
    std::string displayName;  // "Information"/"Language"; empty: the file is not offered
    // "Strings", by key in ASCII lower case (keys match without regard to letter case); the
    // first line of a key wins, as in every INI file.
    std::unordered_map<std::string, std::string> strings;
};

LanguageFile ParseLanguageFile(std::string_view text);
LanguageFile LanguageFileFrom(const IniFile& ini);
// The text as the program shows it: valid UTF-8, up to the first NUL, at most `limit`
// characters.
std::string CleanLanguageText(std::string_view raw, size_t limit = kLanguageTextLimit);
// The text of a key in the file, or none.
const std::string* FindLanguageText(const LanguageFile& file, std::string_view key);

}  // namespace quil
