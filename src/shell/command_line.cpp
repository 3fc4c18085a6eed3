#include "shell/command_line.h"

#include <array>
#include <filesystem>

#include "shell/messages.h"

namespace quil {
namespace {

bool IsBlank(char ch) {
    return ch == ' ' || ch == '\t';
}

void SkipBlanks(std::string_view& text) {
    while (!text.empty() && IsBlank(text.front())) text.remove_prefix(1);
}

// The shortest text that can name a file ("a.nes" and the like).
constexpr size_t kShortestName = 5;

struct Option {
    std::string_view word;
    bool CommandLine::*flag;
};
constexpr std::array<Option, 3> kOptions = {{
    {"-relaunchmce", &CommandLine::relaunchShell},
    {"-exitonclose", &CommandLine::exitOnClose},
    {"-disablestatekeys", &CommandLine::disableStateKeys},
}};

}  // namespace

bool ParseCommandLine(std::optional<std::string_view> given, CommandLine& out,
                      const CommandLineEnvironment& env) {
    out = CommandLine{};
    const auto errorBox = [&env](const std::string& text) {
        if (env.errorBox) {
            env.errorBox(text);
        } else {
            ErrorBox("%s", text.c_str());
        }
    };
    if (!given) return false;
    std::string_view text = *given;
    SkipBlanks(text);
    if (text.size() < kShortestName) return false;

    while (!text.empty() && text.front() == '-') {
        const Option* match = nullptr;
        for (const Option& option : kOptions) {
            if (text.substr(0, option.word.size()) == option.word) {
                match = &option;
                break;
            }
        }
        if (!match) {
            errorBox(kUnknownOptions);
            return false;
        }
        out.*(match->flag) = true;
        text.remove_prefix(match->word.size());
        SkipBlanks(text);
    }

    SkipBlanks(text);
    if (text.size() < kShortestName) return false;
    std::string name;
    if (text.front() == '"') {
        const size_t close = text.find('"', 1);
        if (close == std::string_view::npos) return false;
        name = std::string(text.substr(1, close - 1));
    } else {
        name = std::string(text);
    }

    bool exists;
    if (env.fileExists) {
        exists = env.fileExists(name);
    } else {
        std::error_code ec;
        exists = std::filesystem::exists(name, ec);
    }
    if (!exists) {
        errorBox(name + "\nFile not found");
        return false;
    }
    out.fileName = std::move(name);
    return true;
}

std::string CommandLineText(int argc, const char* const* argv) {
    std::string text;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        if (i > 1) text += ' ';
        const bool blank = arg.find_first_of(" \t") != std::string_view::npos;
        if (blank && arg.find('"') == std::string_view::npos) {
            text += '"';
            text += arg;
            text += '"';
        } else {
            text += arg;
        }
    }
    return text;
}

}  // namespace quil
