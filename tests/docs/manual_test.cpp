// The user's manual as it is installed beside the programs: the anchors the program's links open,
// every internal link and picture, no outside resources, the programs' own --help texts, and an
// HTML check by tidy where it is installed.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>

#include "platform/home_folder.h"
#include "runner/run_options.h"
#include "shell/command_line.h"
#include "support/cartridge_fixtures.h"

namespace quil {
namespace {

namespace fs = std::filesystem;

fs::path ManualFolder() {
    return ShippedDataFolder(fs::path(QUIL_PROGRAM_PATH).parent_path());
}

std::set<std::string> Matches(const std::string& text, const std::string& pattern) {
    std::set<std::string> found;
    const std::regex re(pattern);
    for (auto it = std::sregex_iterator(text.begin(), text.end(), re); it != std::sregex_iterator();
         ++it) {
        found.insert((*it)[1].str());
    }
    return found;
}

std::string FirstLine(const std::string& text) {
    return text.substr(0, text.find('\n'));
}

TEST(Manual, HasEverySectionTheProgramLinksToAndEveryLinkResolves) {
    const fs::path page = ManualFolder() / "readme.html";
    const std::string html = test::ReadText(page);
    ASSERT_FALSE(html.empty()) << page;

    const std::set<std::string> ids = Matches(html, R"re(\bid="([^"]+)")re");
    // Help > Contents, the start-up dialog ("started", "history"), the Kaillera dialog.
    for (const char* anchor :
         {"using", "cheats", "netplay", "nsf", "files", "commandline", "versions"}) {
        EXPECT_TRUE(ids.count(anchor)) << "#" << anchor;
    }
    for (const std::string& target : Matches(html, R"re(href="#([^"]*)")re")) {
        EXPECT_TRUE(ids.count(target)) << "a link to #" << target << " has no target";
    }
    for (const std::string& image : Matches(html, R"re(<img[^>]*\bsrc="([^"]+)")re")) {
        EXPECT_TRUE(fs::is_regular_file(ManualFolder() / image)) << image;
    }
    // Self-contained: nothing is loaded from elsewhere.
    EXPECT_TRUE(Matches(html, R"re((?:src|href)="((?:https?:)?//[^"]*)")re").empty());
    EXPECT_EQ(html.find("<script"), std::string::npos);

    // The command-line section is the programs' own --help text.
    EXPECT_NE(html.find(FirstLine(kQuilUsage)), std::string::npos);
    EXPECT_NE(html.find(FirstLine(run::UsageText())), std::string::npos);
    EXPECT_NE(html.find("--version"), std::string::npos);
}

TEST(Manual, PassesTidyWithoutErrors) {
    if (std::system("command -v tidy >/dev/null 2>&1") != 0) GTEST_SKIP() << "tidy not installed";
    const std::string command =
        "tidy -e -q '" + (ManualFolder() / "readme.html").string() + "' 2>&1";
    std::string output;
    FILE* pipe = popen(command.c_str(), "r");
    ASSERT_TRUE(pipe);
    char buffer[512];
    while (std::fgets(buffer, sizeof buffer, pipe)) output += buffer;
    const int status = pclose(pipe);
    // tidy exits with 2 when it finds errors (1 for warnings only).
    EXPECT_LT(WEXITSTATUS(status), 2) << output;
}

}  // namespace
}  // namespace quil
