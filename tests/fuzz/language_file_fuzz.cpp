// Any bytes as a language file: every text read from it is valid UTF-8 of at most 255
// characters, and reading a text again changes nothing.
#include <cstdint>
#include <string>
#include <string_view>

#include "../support/utf8_length.h"
#include "fuzz_checks.h"
#include "shell/language_file.h"

namespace {

void CheckText(const std::string& text) {
    const long n = quil::test::Utf8Length(text);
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
