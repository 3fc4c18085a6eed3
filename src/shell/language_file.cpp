#include "shell/language_file.h"

#include <algorithm>

#include "platform/ini_file.h"

namespace quil {
namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";  // U+FFFD

std::string LowerAscii(std::string_view s) {
    std::string out(s);
    for (char& c : out) {
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    return out;
}

bool IsContinuation(unsigned char c) {
    return (c & 0xC0) == 0x80;
}

// The length of the well-formed UTF-8 character at the start of s, or 0 when its first byte
// starts none (stray continuation bytes, overlong forms, surrogates, values above U+10FFFF,
// a character cut short).
size_t CharacterLength(std::string_view s) {
    const auto b0 = static_cast<unsigned char>(s[0]);
    if (b0 < 0x80) return 1;
    size_t length = 0;
    unsigned char low = 0x80, high = 0xBF;  // allowed range of the second byte
    if (b0 >= 0xC2 && b0 <= 0xDF) {
        length = 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
        length = 3;
        if (b0 == 0xE0) low = 0xA0;   // overlong
        if (b0 == 0xED) high = 0x9F;  // surrogates
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
        length = 4;
        if (b0 == 0xF0) low = 0x90;   // overlong
        if (b0 == 0xF4) high = 0x8F;  // above U+10FFFF
    } else {
        return 0;
    }
    if (s.size() < length) return 0;
    const auto b1 = static_cast<unsigned char>(s[1]);
    if (b1 < low || b1 > high) return 0;
    for (size_t i = 2; i < length; ++i) {
        if (!IsContinuation(static_cast<unsigned char>(s[i]))) return 0;
    }
    return length;
}

}  // namespace

std::string CleanLanguageText(std::string_view raw, size_t limit) {
    raw = raw.substr(0, raw.find('\0'));
    std::string out;
    out.reserve(std::min(raw.size(), limit * 4));
    for (size_t characters = 0; !raw.empty() && characters < limit; ++characters) {
        const size_t length = CharacterLength(raw);
        if (length == 0) {
            out.append(kReplacement);
            raw.remove_prefix(1);
        } else {
            out.append(raw.substr(0, length));
            raw.remove_prefix(length);
        }
    }
    return out;
}

LanguageFile ParseLanguageFile(std::string_view text) {
    return LanguageFileFrom(IniFile::Parse(text));
}

LanguageFile LanguageFileFrom(const IniFile& ini) {
    LanguageFile file;
    file.displayName = CleanLanguageText(ini.GetText("Information", "Language", ""));
    for (const auto& [key, value] : ini.SectionValues("Strings")) {
        file.strings.try_emplace(LowerAscii(key), CleanLanguageText(value));
    }
    return file;
}

const std::string* FindLanguageText(const LanguageFile& file, std::string_view key) {
    const auto it = file.strings.find(LowerAscii(key));
    return it == file.strings.end() ? nullptr : &it->second;
}

}  // namespace quil
