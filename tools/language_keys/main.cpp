// quil-language-keys: prints the key table of the translator's guide (docs/translating.md), or
// with --template a language file that holds every key with its English text, to start a new
// translation from.
#include <cstdio>
#include <string>
#include <string_view>

#include "shell/language_keys.h"

int main(int argc, char** argv) {
    const std::string_view mode = argc > 1 ? argv[1] : "";
    if (mode.empty()) {
        std::fputs(quil::TranslatorKeyTable().c_str(), stdout);
        return 0;
    }
    if (mode != "--template" || argc > 2) {
        std::fputs("usage: quil-language-keys [--template]\n", stderr);
        return 2;
    }
    std::string text = "[Information]\nLanguage=\n\n[Strings]\n";
    for (const quil::LanguageKey& k : quil::LanguageKeys()) {
        text.append(k.key).append("=").append(k.english).append("\n");
    }
    std::fputs(text.c_str(), stdout);
    return 0;
}
