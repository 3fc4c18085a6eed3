#include "shell/command_line.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

namespace quil {
namespace {

struct Case {
    const char* text;  // null: no command line at all
    bool accepted;
    const char* fileName;  // expected name when accepted
    bool relaunch, exitOnClose, disableStateKeys;
    const char* error;  // expected error box text, or null for none
};

TEST(CommandLine, ParsesTheCasesOfTheStartUp) {
    const std::set<std::string> files = {"game.nes", "my game.nes", "a.nes", "game.nes more",
                                         "xgame.nes"};
    const Case cases[] = {
        {nullptr, false, nullptr, false, false, false, nullptr},
        {"", false, nullptr, false, false, false, nullptr},
        {"   a.ne", false, nullptr, false, false, false, nullptr},  // under 5 after blanks
        {"a.nes", true, "a.nes", false, false, false, nullptr},
        {"  game.nes", true, "game.nes", false, false, false, nullptr},
        {"game.nes more", true, "game.nes more", false, false, false, nullptr},
        {"\"my game.nes\"", true, "my game.nes", false, false, false, nullptr},
        {"\"my game.nes\" junk", true, "my game.nes", false, false, false, nullptr},
        {"\"my game.nes", false, nullptr, false, false, false, nullptr},  // no closing quote
        {"-exitonclose game.nes", true, "game.nes", false, true, false, nullptr},
        {"-relaunchmce -disablestatekeys  game.nes", true, "game.nes", true, false, true, nullptr},
        {"-exitonclose", false, nullptr, false, true, false, nullptr},
        {"-exitonclose abc", false, nullptr, false, true, false, nullptr},
        // Matched by prefix: the extra letters are the file name.
        {"-exitonclosexgame.nes", true, "xgame.nes", false, true, false, nullptr},
        {"-lowlag game.nes", false, nullptr, false, false, false, kUnknownOptions},
        {"-exitonclose -fast game.nes", false, nullptr, false, true, false, kUnknownOptions},
        {"missing.nes", false, nullptr, false, false, false, "missing.nes\nFile not found"},
        {"\"gone .nes\"", false, nullptr, false, false, false, "gone .nes\nFile not found"},
    };
    for (const Case& c : cases) {
        const std::string label = c.text ? c.text : "(none)";
        std::vector<std::string> errors;
        CommandLineEnvironment env;
        env.fileExists = [&](const std::string& p) { return files.count(p) > 0; };
        env.errorBox = [&](const std::string& text) { errors.push_back(text); };
        CommandLine out;
        out.exitOnClose = true;  // cleared by the parser
        const bool accepted = ParseCommandLine(
            c.text ? std::optional<std::string_view>(c.text) : std::nullopt, out, env);
        EXPECT_EQ(accepted, c.accepted) << label;
        EXPECT_EQ(out.fileName.has_value(), c.accepted) << label;
        if (c.accepted && out.fileName) {
            EXPECT_EQ(*out.fileName, c.fileName) << label;
        }
        EXPECT_EQ(out.relaunchShell, c.relaunch) << label;
        EXPECT_EQ(out.exitOnClose, c.exitOnClose) << label;
        EXPECT_EQ(out.disableStateKeys, c.disableStateKeys) << label;
        if (c.error) {
            EXPECT_EQ(errors, std::vector<std::string>{c.error}) << label;
        } else {
            EXPECT_TRUE(errors.empty()) << label << ": " << (errors.empty() ? "" : errors[0]);
        }
    }
}

TEST(CommandLine, ArgumentsWithBlanksAreQuotedForTheParser) {
    const char* argv[] = {"quil", "-exitonclose", "/tmp/my game.nes"};
    const std::string text = CommandLineText(3, argv);
    EXPECT_EQ(text, "-exitonclose \"/tmp/my game.nes\"");
    CommandLine out;
    CommandLineEnvironment env;
    env.fileExists = [](const std::string& p) { return p == "/tmp/my game.nes"; };
    EXPECT_TRUE(ParseCommandLine(text, out, env));
    EXPECT_EQ(out.fileName, "/tmp/my game.nes");
    EXPECT_TRUE(out.exitOnClose);
    const char* none[] = {"quil"};
    EXPECT_EQ(CommandLineText(1, none), "");
}

}  // namespace
}  // namespace quil
