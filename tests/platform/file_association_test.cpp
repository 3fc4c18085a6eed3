#include "platform/file_association.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "support/cartridge_fixtures.h"

namespace quil {
namespace {

namespace fs = std::filesystem;

std::string ReadText(const fs::path& path) {
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

struct PrivateXdg {
    test::TempDir dir;
    XdgFolders folders{dir.root() / "config", dir.root() / "data"};
    fs::path list() const { return folders.configHome / "mimeapps.list"; }
    fs::path entry() const { return folders.dataHome / "applications" / "quil.desktop"; }
};

TEST(FileAssociation, SetsAndRemovesOnlyTheNesDefaultKeepingEveryOtherLine) {
    struct Case {
        const char* what;
        const char* before;  // null: no file
    };
    const Case cases[] = {
        {"no file", nullptr},
        {"empty file", ""},
        {"other defaults and sections",
         "[Added Associations]\napplication/x-nes-rom=other.desktop;\n\n"
         "[Default Applications]\ntext/plain=gedit.desktop\n# a comment\n"},
        {"another program is the default",
         "[Default Applications]\napplication/x-nes-rom=fceux.desktop\nimage/png=eog.desktop\n"},
    };
    const fs::path program = "/opt/quil/bin/quil";
    for (const Case& c : cases) {
        PrivateXdg xdg;
        if (c.before) {
            fs::create_directories(xdg.folders.configHome);
            std::ofstream(xdg.list()) << c.before;
        }
        EXPECT_FALSE(IsAssociated(xdg.folders)) << c.what;

        ASSERT_TRUE(SetAssociation(xdg.folders, true, program)) << c.what;
        EXPECT_TRUE(IsAssociated(xdg.folders)) << c.what;
        const std::string on = ReadText(xdg.list());
        for (const char* kept : {"text/plain=gedit.desktop", "# a comment", "image/png=eog.desktop",
                                 "[Added Associations]\napplication/x-nes-rom=other.desktop;"}) {
            if (c.before && std::string(c.before).find(kept) != std::string::npos) {
                EXPECT_NE(on.find(kept), std::string::npos) << c.what << ": " << kept;
            }
        }
        EXPECT_EQ(on.find("fceux.desktop"), std::string::npos) << c.what;
        EXPECT_NE(ReadText(xdg.entry()).find("Exec=\"/opt/quil/bin/quil\" %f"), std::string::npos)
            << c.what;

        // Unchecking leaves the desktop entry and removes only the default.
        ASSERT_TRUE(SetAssociation(xdg.folders, false, program)) << c.what;
        EXPECT_FALSE(IsAssociated(xdg.folders)) << c.what;
        EXPECT_TRUE(fs::exists(xdg.entry())) << c.what;
        const std::string off = ReadText(xdg.list());
        EXPECT_EQ(off.find("application/x-nes-rom=quil.desktop"), std::string::npos) << c.what;
        if (c.before && std::string(c.before).find("gedit") != std::string::npos) {
            EXPECT_NE(off.find("[Default Applications]\ntext/plain=gedit.desktop"),
                      std::string::npos)
                << c.what;
        }
    }
}

TEST(FileAssociation, OnlyQuilAsTheFirstDefaultCounts) {
    struct Case {
        const char* text;
        bool associated;
    };
    const Case cases[] = {
        {"[Default Applications]\napplication/x-nes-rom=quil.desktop\n", true},
        {"[Default Applications]\napplication/x-nes-rom = quil.desktop;other.desktop;\n", true},
        {"[Default Applications]\napplication/x-nes-rom=other.desktop;quil.desktop\n", false},
        {"[Added Associations]\napplication/x-nes-rom=quil.desktop\n", false},
        {"[Default Applications]\napplication/x-nes-rom-extra=quil.desktop\n", false},
        {"\xff\xfe garbage \0 [", false},
    };
    for (const Case& c : cases) {
        PrivateXdg xdg;
        fs::create_directories(xdg.folders.configHome);
        std::ofstream(xdg.list()) << c.text;
        EXPECT_EQ(IsAssociated(xdg.folders), c.associated) << c.text;
    }
}

TEST(FileAssociation, NoCharacterOfTheProgramPathChangesTheCommand) {
    struct Case {
        const char* path;
        const char* exec;  // null: refused
    };
    const Case cases[] = {
        {"/usr/bin/quil", "Exec=\"/usr/bin/quil\" %f\n"},
        {"/home/a b/quil", "Exec=\"/home/a b/quil\" %f\n"},
        {"/x/$HOME`id`\"q\"/quil", "Exec=\"/x/\\\\$HOME\\\\`id\\\\`\\\\\"q\\\\\"/quil\" %f\n"},
        {"/x/100%/quil", "Exec=\"/x/100%%/quil\" %f\n"},
        {"/x/back\\slash", "Exec=\"/x/back\\\\\\\\slash\" %f\n"},
        {"/x/new\nline", nullptr},
    };
    for (const Case& c : cases) {
        const std::string entry = DesktopEntryText(c.path);
        if (!c.exec) {
            EXPECT_EQ(entry, "") << c.path;
            PrivateXdg xdg;
            EXPECT_FALSE(SetAssociation(xdg.folders, true, c.path));
            EXPECT_FALSE(IsAssociated(xdg.folders));
            continue;
        }
        EXPECT_NE(entry.find(c.exec), std::string::npos) << c.path << "\n" << entry;
    }
}

}  // namespace
}  // namespace quil
