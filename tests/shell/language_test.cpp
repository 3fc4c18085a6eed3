// Language files as the user meets them: which text a lookup shows, which files the language
// lists offer, and damaged or hostile files that must never crash, hang or show broken text.
#include "shell/language.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <string>
#include <vector>

#include "shell/language_file.h"
#include "support/cartridge_fixtures.h"
#include "support/scoped_language.h"
#include "support/utf8_length.h"

namespace quil {
namespace {

namespace fs = std::filesystem;
using namespace std::string_literals;

struct LanguageFolders : ::testing::Test {
    test::TempDir dir;
    fs::path home = dir.root() / "home" / "languages";
    fs::path shipped = dir.root() / "share" / "quil" / "languages";

    void SetUp() override {
        fs::create_directories(home);
        fs::create_directories(shipped);
    }
};

constexpr const char* kGerman =
    "[Information]\r\n"
    "Language=Deutsch\r\n"
    "\r\n"
    "[Strings]\r\n"
    "quil.file.close=&Schließen\tF12\r\n"
    "Quil.Status.Paused = Emulation angehalten. \r\n"
    "quil.status.playing=\"  Wiedergabe  \"\r\n"
    "quil.list.yes=Ja\r\n"
    "quil.list.yes=Nein\r\n"
    "; quil.file.open=Öffnen\r\n";

TEST_F(LanguageFolders, TheTextShownForAKey) {
    test::WriteText(shipped / "deutsch.msg", kGerman);
    test::WriteText(shipped / "other", "[Strings]\nquil.list.no=Nein\n");
    struct Case {
        std::string setting;
        const char* key;
        const char* english;
        std::string shown;
    } cases[] = {
        {"", "quil.file.close", "&Close\tF12", "&Close\tF12"},  // English is built in
        {"deutsch.msg", "quil.file.close", "&Close\tF12", "&Schließen\tF12"},
        {"deutsch.msg", "quil.status.paused", "Emulation paused.", "Emulation angehalten."},
        {"deutsch.msg", "QUIL.LIST.YES", "Yes", "Ja"},  // keys ignore case; the first line wins
        {"deutsch.msg", "quil.status.playing", "Playing", "  Wiedergabe  "},
        {"deutsch.msg", "quil.file.open", "&Open...\tCtrl+O", "quil.file.open"},  // missing key
        {"DEUTSCH.MSG", "quil.list.yes", "Yes", "Ja"},  // the setting ignores case
        {"missing.msg", "quil.list.yes", "Yes", "quil.list.yes"},
        // The setting names a file of the language folders, never a path elsewhere.
        {"../languages/deutsch.msg", "quil.list.yes", "Yes", "quil.list.yes"},
        {(shipped / "deutsch.msg").string(), "quil.list.yes", "Yes", "quil.list.yes"},
        {"..", "quil.list.yes", "Yes", "quil.list.yes"},
        {"other", "quil.list.no", "No", "Nein"},  // any file name selects, as the setting says
    };
    for (const Case& c : cases) {
        test::ScopedLanguage language({home, shipped}, c.setting);
        EXPECT_EQ(LanguageInUse(), !c.setting.empty()) << c.setting;
        EXPECT_EQ(UiText(c.key, c.english), c.shown) << c.setting << " " << c.key;
    }
}

TEST_F(LanguageFolders, AChangedOrRemovedFileIsSeenAtTheNextLookup) {
    test::ScopedLanguage language({home, shipped}, "deutsch.msg");
    EXPECT_EQ(GetText("quil.list.yes"), "quil.list.yes") << "no file yet";
    test::WriteText(shipped / "deutsch.msg", kGerman);
    EXPECT_EQ(GetText("quil.list.yes"), "Ja");
    // Same size, other text, an older time: still a change.
    test::WriteText(shipped / "deutsch.msg", "[Strings]\nquil.list.yes=Jo\n");
    fs::last_write_time(shipped / "deutsch.msg",
                        fs::file_time_type::clock::now() - std::chrono::hours(1));
    EXPECT_EQ(GetText("quil.list.yes"), "Jo");
    // A file of the same name in the home folder comes first.
    test::WriteText(home / "deutsch.msg", "[Strings]\nquil.list.yes=Jawohl\n");
    EXPECT_EQ(GetText("quil.list.yes"), "Jawohl");
    fs::remove(home / "deutsch.msg");
    fs::remove(shipped / "deutsch.msg");
    EXPECT_EQ(GetText("quil.list.yes"), "quil.list.yes");
    EXPECT_TRUE(LanguageInUse()) << "the setting still names a language";
}

TEST_F(LanguageFolders, TheListsOfferFilesThatNameTheirLanguage) {
    test::WriteText(home / "deutsch.msg", "[Information]\nLanguage=Deutsch (eigene)\n");
    test::WriteText(shipped / "deutsch.msg", "[Information]\nLanguage=Deutsch\n");
    test::WriteText(shipped / "francais.MSG", "[information]\nlanguage = Français\n");
    test::WriteText(shipped / "nameless.msg", "[Strings]\nquil.list.yes=Ja\n");
    test::WriteText(shipped / "blank.msg", "[Information]\nLanguage=\n");
    test::WriteText(shipped / "notes.txt", "[Information]\nLanguage=Notes\n");
    test::WriteText(shipped / "deutsch.msg.bak", "[Information]\nLanguage=Backup\n");
    fs::create_directories(shipped / "folder.msg");
    fs::create_directories(shipped / "sub");
    test::WriteText(shipped / "sub" / "nested.msg", "[Information]\nLanguage=Nested\n");
    test::ScopedLanguage language({home / "absent", home, shipped}, "");

    std::vector<std::pair<std::string, std::string>> listed;
    for (const LanguageChoice& c : ListLanguages()) listed.emplace_back(c.displayName, c.fileName);
    EXPECT_EQ(listed, (std::vector<std::pair<std::string, std::string>>{
                          {"Deutsch (eigene)", "deutsch.msg"},
                          {"Français", "francais.MSG"},
                      }));
}

TEST(LanguageListWithoutFolders, IsEmpty) {
    test::TempDir dir;
    test::ScopedLanguage language({dir.root() / "none"}, "");
    EXPECT_TRUE(ListLanguages().empty());
}

TEST(LanguageText, IsValidTextOfAtMost255Characters) {
    const std::string e = "\xC3\xA9";             // é, two bytes
    const std::string clef = "\xF0\x9D\x84\x9E";  // 𝄞, four bytes
    const std::string bad = "\xEF\xBF\xBD";       // U+FFFD
    std::string e300, e255, clefs300, clefs255;
    for (int i = 0; i < 300; ++i) e300 += e, clefs300 += clef;
    for (int i = 0; i < 255; ++i) e255 += e, clefs255 += clef;
    struct Case {
        std::string raw;
        std::string shown;
    } cases[] = {
        {"Schließen", "Schließen"},
        {e300, e255},
        {"a" + clefs300, "a" + clefs255.substr(0, 254 * 4)},
        {"ab\0cd"s, "ab"},
        {"\xC3", bad},                                // cut short
        {"x\x80y", "x" + bad + "y"},                  // stray continuation byte
        {"\xC0\xAF", bad + bad},                      // overlong '/'
        {"\xED\xA0\x80", bad + bad + bad},            // a surrogate
        {"\xF4\x90\x80\x80", bad + bad + bad + bad},  // above U+10FFFF
        {"\xFF\xFE", bad + bad},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CleanLanguageText(c.raw), c.shown);
    }
}

TEST_F(LanguageFolders, DamagedFilesNeverBreakTheLookup) {
    std::string longLine = "[Strings]\nquil.list.yes=";
    longLine.append(1 << 20, 'x');
    std::string binary;
    for (int i = 0; i < 70000; ++i) binary += static_cast<char>((i * 7919) >> 3);
    std::string manyKeys = "[Strings]\n";
    for (int i = 0; i < 50000; ++i) manyKeys += "quil.k" + std::to_string(i) + "=v\n";
    manyKeys += "quil.list.yes=Ja\n";
    std::string huge = "[Strings]\nquil.list.yes=Ja\n";
    huge.append(17 << 20, ';');
    struct Case {
        const char* name;
        std::string bytes;
        std::string yes;  // what "quil.list.yes" shows
    } cases[] = {
        {"empty", "", "quil.list.yes"},
        {"no sections", "quil.list.yes=Ja\n", "quil.list.yes"},
        {"long line", longLine, std::string(255, 'x')},
        {"binary", binary, ""},
        {"bad UTF-8", "[Strings]\nquil.list.yes=J\xE4\n", "J\xEF\xBF\xBD"},
        {"NUL in value", "[Strings]\nquil.list.yes=J\0a\n"s, "J"},
        {"CR only", "[Strings]\rquil.list.yes=Ja\r", "quil.list.yes"},
        {"many keys", manyKeys, "Ja"},
        {"over 16 MiB", huge, "quil.list.yes"},
        {"unclosed section", "[Strings\nquil.list.yes=Ja\n", "quil.list.yes"},
    };
    for (const Case& c : cases) {
        test::WriteText(shipped / "damaged.msg", c.bytes);
        test::ScopedLanguage language({home, shipped}, "damaged.msg");
        const std::string yes = GetText("quil.list.yes");
        if (!c.yes.empty()) {
            EXPECT_EQ(yes, c.yes) << c.name;
        }
        EXPECT_GE(test::Utf8Length(yes), 0) << c.name;
        EXPECT_LE(test::Utf8Length(yes), 255) << c.name;
        const std::string other = GetText("quil.list.no");
        EXPECT_GE(test::Utf8Length(other), 0) << c.name;
        for (const LanguageChoice& choice : ListLanguages()) {
            EXPECT_GE(test::Utf8Length(choice.displayName), 1) << c.name;
            EXPECT_LE(test::Utf8Length(choice.displayName), 255) << c.name;
        }
    }
}

TEST_F(LanguageFolders, AFifoOrFolderNamedLikeALanguageFileIsNotRead) {
    ASSERT_EQ(::mkfifo((shipped / "pipe.msg").c_str(), 0600), 0);
    fs::create_directories(shipped / "folder.msg");
    for (const char* name : {"pipe.msg", "folder.msg"}) {
        test::ScopedLanguage language({home, shipped}, name);
        EXPECT_EQ(GetText("quil.list.yes"), "quil.list.yes") << name;
        EXPECT_TRUE(ListLanguages().empty()) << name;
    }
}

}  // namespace
}  // namespace quil
