// The cheat search's rules, the address rule of its "Edit Item" dialog and its work file.
#include "cheats/cheat_search.h"

#include <gtest/gtest.h>

#include "cheats/found_cheats.h"
#include "support/cartridge_fixtures.h"

namespace quil {
namespace {

using Ram = std::array<uint8_t, kSearchRamSize>;

Ram Filled(uint8_t value) {
    Ram ram;
    ram.fill(value);
    return ram;
}

TEST(CheatSearch, NarrowsTheResultsByComparisonAndValue) {
    CheatSearch s;
    ClearSearch(s);
    Ram ram = Filled(7);
    ram[0x010] = 3;
    ram[0x300] = 3;

    RunSearch(s, ram, SearchMode::kAll, std::nullopt);
    EXPECT_EQ(s.results.size(), kSearchRamSize) << "the first search lists every address";
    EXPECT_EQ(s.results.front(), 0);
    EXPECT_EQ(s.results.back(), 0x7FF);

    RunSearch(s, ram, SearchMode::kAll, 3);
    EXPECT_EQ(s.results, (std::vector<uint16_t>{0x010, 0x300}));
    RunSearch(s, ram, SearchMode::kAll, 300);
    EXPECT_TRUE(s.results.empty()) << "no byte holds 300";

    // Lives at $0300 drop, $0010 rises, $0020 drops but is no candidate.
    RunSearch(s, ram, SearchMode::kAll, std::nullopt);
    ram[0x300] = 2;
    ram[0x010] = 4;
    ram[0x020] = 1;
    ram[0x400] = 9;
    RunSearch(s, ram, SearchMode::kDecreased, std::nullopt);
    EXPECT_EQ(s.results, (std::vector<uint16_t>{0x020, 0x300}));
    ram[0x300] = 1;
    ram[0x010] = 0;  // dropped out before: it cannot come back
    RunSearch(s, ram, SearchMode::kDecreased, std::nullopt);
    EXPECT_EQ(s.results, (std::vector<uint16_t>{0x300}));
    RunSearch(s, ram, SearchMode::kNotChanged, 1);
    EXPECT_EQ(s.results, (std::vector<uint16_t>{0x300}));
    RunSearch(s, ram, SearchMode::kChanged, std::nullopt);
    EXPECT_TRUE(s.results.empty());

    struct Case {
        SearchMode mode;
        std::vector<uint16_t> expected;
    };
    for (const Case& t :
         {Case{SearchMode::kChanged, {0x010, 0x020}}, Case{SearchMode::kIncreased, {0x010}},
          Case{SearchMode::kDecreased, {0x020}}}) {
        RunSearch(s, ram, SearchMode::kAll, std::nullopt);
        Ram next = ram;
        next[0x010] = 200;
        next[0x020] = 0;
        RunSearch(s, next, t.mode, std::nullopt);
        EXPECT_EQ(s.results, t.expected) << static_cast<int>(t.mode);
        EXPECT_EQ(s.previous, ram);
        EXPECT_EQ(s.current, next);
    }
}

TEST(CheatSearch, ValueBoxReadsUnsignedDecimalNumbers) {
    struct Case {
        const char* text;
        std::optional<uint32_t> value;
    };
    for (const Case& t : {Case{"", std::nullopt}, Case{"  ", std::nullopt}, Case{"3", 3},
                          Case{" 255 ", 255}, Case{"300", 300}, Case{"-1", std::nullopt},
                          Case{"0x10", std::nullopt}, Case{"12a", std::nullopt}}) {
        EXPECT_EQ(ParseSearchValue(t.text), t.value) << '"' << t.text << '"';
    }
    EXPECT_GT(ParseSearchValue("99999999999999999999").value_or(0), 255u);
}

TEST(CheatSearch, EditItemAcceptsOnlyHexadecimalAddresses) {
    struct Case {
        const char* text;
        std::optional<uint16_t> address;
    };
    for (const Case& t :
         {Case{"0", 0}, Case{"00", 0}, Case{"0000", 0}, Case{"7FF", 0x7FF}, Case{"7ff", 0x7FF},
          Case{"0x0300", 0x300}, Case{" 0X1F ", 0x1F}, Case{"FFFF", 0xFFFF},
          Case{"0x0000", std::nullopt}, Case{"00000", std::nullopt}, Case{"zz", std::nullopt},
          Case{"10001", std::nullopt}, Case{"10000", std::nullopt}, Case{"7FG", std::nullopt},
          Case{"", std::nullopt}, Case{"0x", std::nullopt}}) {
        EXPECT_EQ(ParseFoundCheatAddress(t.text), t.address) << '"' << t.text << '"';
    }
    EXPECT_EQ(FoundCheatAddressText(0x7FF), "0x07FF");
}

TEST(CheatSearch, WorkFileKeepsFoundCheatsOnly) {
    CheatList list;
    AppendCheat(list, *ParseCheat("0300-09,Lives", "", ""));
    AppendCheat(list, NewFoundCheat(0x0320, 0x05, "Counter, held"));
    AppendCheat(list, NewFoundCheat(0x07FF, 0xFF, "two\nlines"));
    AppendCheat(list, NewFoundCheat(0x0001, 0x00, ""));
    EXPECT_EQ(FoundCheatLines(list), "0320-05,Counter, held\n07FF-FF,two lines\n0001-00,\n");

    test::TempDir dir;
    const auto path = CheatWorkFilePath(dir.root());
    EXPECT_EQ(path.filename(), "cheats.wks");
    test::WriteText(path,
                    "0320-05,Counter, held\r\n"
                    "garbage\n"
                    "12-34,short\n"
                    "07ff-fF,last line without its end");
    const std::vector<CheatEntry> found = ReadCheatWorkFile(path);
    ASSERT_EQ(found.size(), 2u);
    EXPECT_EQ(found[0].kind, kCheatFound);
    EXPECT_EQ(found[0].enabled, 1);
    EXPECT_EQ(found[0].codes[0].address, 0x0320);
    EXPECT_EQ(found[0].codes[0].value, 0x05);
    EXPECT_EQ(found[0].name, "Counter, held");
    EXPECT_EQ(found[1].codes[0].address, 0x07FF);
    EXPECT_EQ(found[1].codes[0].value, 0xFF);
    EXPECT_TRUE(ReadCheatWorkFile(dir.root() / "missing.wks").empty());

    // A hostile file cannot flood the list.
    std::string flood;
    for (int i = 0; i < 5000; ++i) flood += "0000-00,x\n";
    EXPECT_EQ(ParseFoundCheatLines(flood).size(), kMaxWorkFileCheats);
}

}  // namespace
}  // namespace quil
