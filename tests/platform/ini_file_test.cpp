#include "platform/ini_file.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <climits>
#include <fstream>
#include <sstream>

#include "support/cartridge_fixtures.h"

namespace quil {
namespace {

namespace fs = std::filesystem;

// A fresh folder, removed afterwards.
class TempFolder {
public:
    const fs::path& path() const { return dir_.root(); }

private:
    test::TempDir dir_;
};

using test::ReadText;
using test::WriteText;

size_t FileCount(const fs::path& folder) {
    return static_cast<size_t>(
        std::distance(fs::directory_iterator(folder), fs::directory_iterator()));
}

std::string WithCrlf(std::string_view lf) {
    std::string out;
    for (char c : lf) {
        if (c == '\n') out += '\r';
        out += c;
    }
    return out;
}

// A file as a person might write it by hand: comments, blank lines, odd spacing and case,
// quotes, a key without '=', a repeated key and a section that occurs twice.
constexpr std::string_view kHandWritten =
    "; Quil settings\n"
    "stray=before any section\n"
    "\n"
    "[Quil]\n"
    "Language = deutsch.msg \n"
    "\tpalette-name\t=\tsoft.pal\n"
    "\n"
    "[ Directory ]\n"
    "Last=\"/home/ann/my games/\"\n"
    "Quoted=' x '\n"
    "Semi=a;b ; not a comment\n"
    "Equals=a=b\n"
    "this line has no equals sign\n"
    ";Commented=1\n"
    "Empty=\n"
    "Dup=first\n"
    "Dup=second\n"
    "Half=\"open\n"
    "Name=Fabrice \xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC\n"
    "[quil]\n"
    "Later=yes\n";

TEST(IniFile, ReadsHandWrittenFilesWithEitherLineEnd) {
    struct Case {
        std::string_view section, key;
        std::optional<std::string> value;
    };
    const Case cases[] = {
        {"Quil", "Language", "deutsch.msg"},
        {"QUIL", "PALETTE-NAME", "soft.pal"},
        {"directory", "last", "/home/ann/my games/"},
        {"Directory", "Quoted", " x "},
        {"Directory", "Semi", "a;b ; not a comment"},
        {"Directory", "Equals", "a=b"},
        {"Directory", "this line has no equals sign", std::nullopt},
        {"Directory", ";Commented", std::nullopt},
        {"Directory", "Commented", std::nullopt},
        {"Directory", "Empty", ""},
        {"Directory", "Dup", "first"},
        {"Directory", "Half", "\"open"},
        {"Directory", "Name", "Fabrice \xC3\xA9t\xC3\xA9 \xE6\x97\xA5\xE6\x9C\xAC"},
        {"Quil", "Later", "yes"},
        {"Quil", "Last", std::nullopt},
        {"Missing", "Last", std::nullopt},
        {"", "stray", std::nullopt},
    };
    for (const std::string& text : {std::string(kHandWritten), WithCrlf(kHandWritten),
                                    "\xEF\xBB\xBF" + WithCrlf(kHandWritten)}) {
        const IniFile ini = IniFile::Parse(text);
        for (const Case& c : cases) {
            EXPECT_EQ(ini.GetText(c.section, c.key), c.value)
                << "[" << c.section << "] " << c.key
                << (text.find('\r') != std::string::npos ? " (CRLF)" : " (LF)");
        }
        EXPECT_EQ(ini.GetText("Directory", "Missing", "fallback"), "fallback");
        EXPECT_EQ(ini.GetText("Directory", "Empty", "fallback"), "") << "present but empty";
        EXPECT_EQ(ini.SectionNames(), (std::vector<std::string>{"Quil", "Directory"}));
        EXPECT_EQ(ini.KeyNames("quil"),
                  (std::vector<std::string>{"Language", "palette-name", "Later"}));
    }
}

TEST(IniFile, ReadsIntegersLikeTheProfileFunctions) {
    struct Case {
        std::string_view text;
        std::optional<int32_t> value;
    };
    const Case cases[] = {
        {"12", 12},
        {"-5", -5},
        {"+7", 7},
        {"  42  ", 42},
        {"\"42\"", 42},
        {"12px", 12},
        {"007", 7},
        {"2147483647", INT_MAX},
        {"-2147483648", INT_MIN},
        {"0x10", 0},
        {"2147483648", std::nullopt},
        {"-2147483649", std::nullopt},
        {"99999999999999999999", std::nullopt},
        {"abc", std::nullopt},
        {"", std::nullopt},
        {"-", std::nullopt},
        {"- 5", std::nullopt},
    };
    for (const Case& c : cases) {
        const IniFile ini = IniFile::Parse("[S]\nk=" + std::string(c.text) + "\n");
        EXPECT_EQ(ini.GetInt("S", "k"), c.value) << "'" << c.text << "'";
        EXPECT_EQ(ini.GetInt("S", "k", -77), c.value.value_or(-77)) << "'" << c.text << "'";
    }
    EXPECT_EQ(IniFile::Parse("[S]\n").GetInt("S", "k", -1), -1);
}

TEST(IniFile, ReadsStructValuesOnlyWithTheirLengthAndChecksum) {
    struct Case {
        std::string_view text;
        bool ok;
    };
    // 01 02 03 04 sum to 0A.
    const Case cases[] = {
        {"010203040A", true},      {"010203040a", true},  {" 010203040A ", true},
        {"010203040B", false},     {"0102030A", false},   {"010203040500", false},
        {"010203040", false},      {"0102030G0A", false}, {"", false},
        {"01 02 03 04 0A", false},
    };
    for (const Case& c : cases) {
        const IniFile ini = IniFile::Parse("[S]\nk=" + std::string(c.text) + "\n");
        std::array<uint8_t, 4> out = {0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(ini.GetStruct("S", "k", out), c.ok) << c.text;
        const std::array<uint8_t, 4> expected =
            c.ok ? std::array<uint8_t, 4>{1, 2, 3, 4}
                 : std::array<uint8_t, 4>{0xEE, 0xEE, 0xEE, 0xEE};
        EXPECT_EQ(out, expected) << c.text << ": a rejected value leaves the record alone";
    }
    std::array<uint8_t, 4> out{};
    EXPECT_FALSE(IniFile::Parse("[S]\n").GetStruct("S", "k", out));
}

TEST(IniFile, WritesStructValuesAsUpperCaseHexWithChecksum) {
    IniFile ini;
    const std::array<uint8_t, 3> bytes = {0xAB, 0xCD, 0x0F};  // sum 0x187
    ASSERT_TRUE(ini.SetStruct("S", "k", bytes));
    EXPECT_EQ(ini.GetText("S", "k"), "ABCD0F87");
}

TEST(IniFile, EveryKindOfValueRoundTrips) {
    IniFile ini;
    const std::vector<std::string> texts = {
        "",
        "plain",
        " leading",
        "trailing\t",
        "\"quoted\"",
        "'single'",
        "\"",
        "'",
        "a=b",
        "; looks like a comment",
        "[looks like a section]",
        "C:\\Games\\nes",
        "\xC3\xBC\xC3\xB1\xC3\xAF \xE6\x97\xA5\xE6\x9C\xAC",
        "  \"both\"  ",
    };
    const std::vector<int32_t> ints = {INT_MIN, -1, 0, 1, 1234567, INT_MAX};
    std::vector<std::vector<uint8_t>> records = {{}, {0}, {0xFF}, {1, 2, 3, 4}};
    std::vector<uint8_t> all(256);
    for (int i = 0; i < 256; ++i) all[i] = static_cast<uint8_t>(i);
    records.push_back(all);
    const std::vector<std::string> list = {"/a", "/b b", " /c "};

    for (size_t i = 0; i < texts.size(); ++i)
        ASSERT_TRUE(ini.SetText("Text", "t" + std::to_string(i), texts[i])) << texts[i];
    for (size_t i = 0; i < ints.size(); ++i)
        ASSERT_TRUE(ini.SetInt("Int", "i" + std::to_string(i), ints[i]));
    for (size_t i = 0; i < records.size(); ++i)
        ASSERT_TRUE(ini.SetStruct("Struct", "s" + std::to_string(i), records[i]));
    ASSERT_TRUE(ini.SetList("List", list));

    for (const bool crlf : {true, false}) {
        ini.SetUsesCrlf(crlf);
        const std::string text = ini.Text();
        EXPECT_EQ(text.find("\r\n") != std::string::npos, crlf);
        const IniFile back = IniFile::Parse(text);
        EXPECT_EQ(back.UsesCrlf(), crlf);
        EXPECT_EQ(back.Text(), text) << "reading and writing again changes nothing";
        for (size_t i = 0; i < texts.size(); ++i)
            EXPECT_EQ(back.GetText("Text", "t" + std::to_string(i)), texts[i]);
        for (size_t i = 0; i < ints.size(); ++i)
            EXPECT_EQ(back.GetInt("Int", "i" + std::to_string(i)), ints[i]);
        for (size_t i = 0; i < records.size(); ++i) {
            std::vector<uint8_t> out(records[i].size(), 0x55);
            EXPECT_TRUE(back.GetStruct("Struct", "s" + std::to_string(i), out));
            EXPECT_EQ(out, records[i]);
        }
        EXPECT_EQ(back.GetList("List", 10), list);
    }
}

TEST(IniFile, RewritingChangesOnlyTheLinesItMust) {
    const std::string_view original =
        "; header comment\n"
        "[Quil]\n"
        "  language = en.msg\n"
        "; about input\n"
        "Input1=00\n"
        "\n"
        "[Other]\n"
        "x=1\n";
    IniFile ini = IniFile::Parse(original);
    EXPECT_EQ(ini.Text(), original);
    ASSERT_TRUE(ini.SetText("QUIL", "Language", "fr.msg"));
    ASSERT_TRUE(ini.SetInt("quil", "width", 640));
    ASSERT_TRUE(ini.SetText("New Section", "k", "v"));
    EXPECT_EQ(ini.Text(),
              "; header comment\n"
              "[Quil]\n"
              "language=fr.msg\n"
              "; about input\n"
              "Input1=00\n"
              "width=640\n"
              "\n"
              "[Other]\n"
              "x=1\n"
              "\n"
              "[New Section]\n"
              "k=v\n");
}

TEST(IniFile, NewFileUsesCrlf) {
    IniFile ini;
    ASSERT_TRUE(ini.SetText("A", "k", "v"));
    ASSERT_TRUE(ini.SetText("B", "k", "v"));
    EXPECT_EQ(ini.Text(), "[A]\r\nk=v\r\n\r\n[B]\r\nk=v\r\n");
}

TEST(IniFile, DeletesKeysAndSectionsWhereverTheyOccur) {
    IniFile ini = IniFile::Parse("[A]\nk=1\nkeep=1\nK=2\n[B]\nk=3\n[a]\nk=4\n; note\n[C]\nx=1\n");
    ini.DeleteKey("A", "k");
    EXPECT_EQ(ini.GetText("A", "k"), std::nullopt);
    EXPECT_EQ(ini.GetText("B", "k"), "3");
    EXPECT_EQ(ini.Text(), "[A]\nkeep=1\n[B]\nk=3\n[a]\n; note\n[C]\nx=1\n");
    ini.DeleteSection("a");
    EXPECT_FALSE(ini.HasSection("A"));
    EXPECT_EQ(ini.Text(), "[B]\nk=3\n[C]\nx=1\n");
    ini.DeleteSection("Missing");
    ini.DeleteKey("Missing", "k");
    EXPECT_EQ(ini.Text(), "[B]\nk=3\n[C]\nx=1\n");
}

TEST(IniFile, RefusesNamesAndValuesThatCannotBeStoredInALine) {
    IniFile ini = IniFile::Parse("[S]\nk=old\n");
    const std::string before = ini.Text();
    EXPECT_FALSE(ini.SetText("S", "k", "two\nlines"));
    EXPECT_FALSE(ini.SetText("S", "k", "cr\rhere"));
    EXPECT_FALSE(ini.SetText("S", "k", std::string("nul\0byte", 8)));
    EXPECT_FALSE(ini.SetText("S", "a=b", "v"));
    EXPECT_FALSE(ini.SetText("S", "", "v"));
    EXPECT_FALSE(ini.SetText("S", " padded", "v"));
    EXPECT_FALSE(ini.SetText("S", ";comment", "v"));
    EXPECT_FALSE(ini.SetText("S", "[x", "v"));
    EXPECT_FALSE(ini.SetText("S\n[T]", "k", "v"));
    EXPECT_FALSE(ini.SetInt("S", "new\nkey", 1));
    EXPECT_EQ(ini.Text(), before);
}

TEST(IniFile, ListsEndAtTheFirstMissingOrEmptyEntry) {
    struct Case {
        std::string_view body;
        size_t capacity;
        std::vector<std::string> expected;
    };
    const Case cases[] = {
        {"Entry0=a\nEntry2=c\n", 10, {"a"}},
        {"Entry0=a\nEntry1=\nEntry2=c\n", 10, {"a"}},
        {"Entry1=b\n", 10, {}},
        {"entry1=b\nENTRY0=a\n", 10, {"a", "b"}},
        {"Entry0=a\nEntry1=b\nEntry2=c\n", 2, {"a", "b"}},
    };
    for (const Case& c : cases) {
        const IniFile ini = IniFile::Parse("[L]\n" + std::string(c.body));
        EXPECT_EQ(ini.GetList("L", c.capacity), c.expected) << c.body;
    }
}

TEST(IniFile, SetListReplacesTheWholeSection) {
    IniFile ini = IniFile::Parse("[L]\nEntry0=old0\nEntry1=old1\nEntry2=old2\n[M]\nx=1\n");
    EXPECT_FALSE(ini.SetList("L", {"new0", "bad\nname", "new1"})) << "one value was left out";
    EXPECT_EQ(ini.GetList("L", 10), (std::vector<std::string>{"new0", "new1"}));
    EXPECT_EQ(ini.GetText("L", "Entry2"), std::nullopt);
    EXPECT_TRUE(ini.SetList("L", {}));
    EXPECT_FALSE(ini.HasSection("L"));
    EXPECT_EQ(ini.GetText("M", "x"), "1");
}

TEST(IniFileOnDisk, LoadsSavesAndTellsMissingFromUnreadable) {
    TempFolder tmp;
    const fs::path file = tmp.path() / "Quil.ini";
    IniFile ini = IniFile::Parse("[junk]\n");
    EXPECT_EQ(LoadIniFile(file, ini), IniLoad::kMissing);
    EXPECT_FALSE(ini.HasSection("junk")) << "a missing file reads as empty";
    EXPECT_EQ(LoadIniFile(tmp.path(), ini), IniLoad::kUnreadable) << "a folder is no file";

    ASSERT_TRUE(ini.SetText("S", "k", "v"));
    ASSERT_TRUE(SaveIniFile(ini, file));
    EXPECT_EQ(ReadText(file), "[S]\r\nk=v\r\n");
    IniFile back;
    ASSERT_EQ(LoadIniFile(file, back), IniLoad::kLoaded);
    EXPECT_EQ(back.GetText("S", "k"), "v");
}

TEST(IniFileOnDisk, FailedWriteLeavesTheOldFileInPlace) {
    TempFolder tmp;
    const fs::path file = tmp.path() / "Quil.ini";
    WriteText(file, "[S]\nk=old\n");
    IniFile ini = IniFile::Parse("[S]\nk=new\n");
    const WriteBytesFn halfThenFail = [](int fd, std::string_view data) {
        EXPECT_EQ(::write(fd, data.data(), data.size() / 2), static_cast<ssize_t>(data.size() / 2));
        return false;
    };
    EXPECT_FALSE(SaveIniFile(ini, file, halfThenFail));
    EXPECT_EQ(ReadText(file), "[S]\nk=old\n");
    EXPECT_EQ(FileCount(tmp.path()), 1u) << "the temporary file is removed";
}

TEST(IniFileOnDisk, CrashDuringWriteLeavesTheOldFileInPlace) {
    TempFolder tmp;
    const fs::path file = tmp.path() / "Quil.ini";
    WriteText(file, "[S]\nk=old\n");
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The process dies in the middle of writing the new file.
        const IniFile ini = IniFile::Parse("[S]\nk=new and much longer than before\n");
        SaveIniFile(ini, file, [](int fd, std::string_view data) {
            if (::write(fd, data.data(), data.size() / 2) < 0) ::_exit(2);
            ::_exit(0);
            return true;
        });
        ::_exit(1);
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);

    EXPECT_EQ(ReadText(file), "[S]\nk=old\n");
    IniFile ini;
    ASSERT_EQ(LoadIniFile(file, ini), IniLoad::kLoaded);
    EXPECT_EQ(ini.GetText("S", "k"), "old");
    // A later save still works beside the left-over temporary file.
    ASSERT_TRUE(ini.SetText("S", "k", "new"));
    ASSERT_TRUE(SaveIniFile(ini, file));
    EXPECT_EQ(ReadText(file), "[S]\nk=new\n");
}

TEST(IniFileOnDisk, ReplacingKeepsPermissionsAndSymbolicLinks) {
    TempFolder tmp;
    const fs::path real = tmp.path() / "real.ini";
    const fs::path link = tmp.path() / "Quil.ini";
    WriteText(real, "[S]\nk=old\n");
    ASSERT_EQ(::chmod(real.c_str(), 0640), 0);
    fs::create_symlink(real, link);
    ASSERT_TRUE(UpdateIniFile(link, [](IniFile& ini) { return ini.SetText("S", "k", "new"); }));
    EXPECT_TRUE(fs::is_symlink(fs::symlink_status(link)));
    EXPECT_EQ(ReadText(real), "[S]\nk=new\n");
    struct stat st {};
    ASSERT_EQ(::stat(real.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
}

TEST(IniFileOnDisk, UpdateKeepsWhatOthersWroteAndLeavesUnreadableFilesAlone) {
    TempFolder tmp;
    const fs::path file = tmp.path() / "Quil.ini";

    EXPECT_FALSE(UpdateIniFile(file, [](IniFile&) { return false; }));
    EXPECT_FALSE(fs::exists(file)) << "an abandoned change writes nothing";

    ASSERT_TRUE(
        UpdateIniFile(file, [](IniFile& ini) { return ini.SetInt("Position", "Main Top", 5); }));
    WriteText(file, ReadText(file) + "[cheats:ABCD]\r\nInfinite lives=1\r\n");
    ASSERT_TRUE(
        UpdateIniFile(file, [](IniFile& ini) { return ini.SetInt("Position", "Main Top", 6); }));
    EXPECT_EQ(ReadText(file), "[Position]\r\nMain Top=6\r\n[cheats:ABCD]\r\nInfinite lives=1\r\n");

    const fs::path folder = tmp.path() / "folder.ini";
    fs::create_directory(folder);
    bool called = false;
    EXPECT_FALSE(UpdateIniFile(folder, [&](IniFile&) { return called = true; }));
    EXPECT_FALSE(called);
    EXPECT_TRUE(fs::is_directory(folder));
}

}  // namespace
}  // namespace quil
