// Any bytes as a language file: every text read from it is valid UTF-8 of at most 255
// characters, and reading a text again changes nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "fuzz_checks.h"
#include "shell/language_file.h"

namespace {

// Characters of valid UTF-8, or -1.
long Utf8Length(std::string_view s) {
    long n = 0;
    for (size_t i = 0; i < s.size(); ++n) {
        const auto b = static_cast<unsigned char>(s[i]);
        const size_t len = b < 0x80 ? 1 : b >= 0xF0 ? 4 : b >= 0xE0 ? 3 : b >= 0xC2 ? 2 : 0;
        if (len == 0 || i + len > s.size()) return -1;
        for (size_t k = 1; k < len; ++k) {
            if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80) return -1;
        }
        i += len;
    }
    return n;
}

void CheckText(const std::string& text) {
    const long n = Utf8Length(text);
    quil::fuzz::Require(n >= 0 && n <= static_cast<long>(quil::kLanguageTextLimit));
    quil::fuzz::Require(text.find('\0') == std::string::npos);
    quil::fuzz::Require(quil::CleanLanguageText(text) == text);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const quil::LanguageFile file = quil::ParseLanguageFile(bytes);
    CheckText(file.displayName);
    for (const auto& [key, text] : file.strings) {
        CheckText(text);
        quil::fuzz::Require(quil::FindLanguageText(file, key) == &text);
    }
    CheckText(quil::CleanLanguageText(bytes));
    return 0;
}
