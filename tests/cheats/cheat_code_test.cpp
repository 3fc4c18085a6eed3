#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "cheats/cheat_entry.h"
#include "cheats/wildcard_match.h"

namespace quil {
namespace {

struct CodeLineCase {
    const char* codeLine = "";
    const char* options = "";
    bool parses = false;
    uint8_t kind = 0;
    std::vector<RamCode> codes = {};  // kinds 0 and 1
    const char* name = "";
    const char* formattedCodes = "";    // FormatCheatCodes of the result (round trip)
    const char* formattedOptions = "";  // idem
};

TEST(CheatCodes, CodeLinesParseByTheirShape) {
    const CodeLineCase cases[] = {
        {"0300-09;0301-FF,Lives",
         "",
         true,
         kCheatRaw,
         {{0x0300, 0x09}, {0x0301, 0xFF}},
         "Lives",
         "0300-09;0301-FF",
         ""},
        {"0300-09;0301-FF", "", false},  // no comma, no name
        {"07fa-0a,lower case hex",
         "",
         true,
         kCheatRaw,
         {{0x07FA, 0x0A}},
         "lower case hex",
         "07FA-0A",
         ""},
        {"0300-09,Lives, extra, commas",
         "",
         true,
         kCheatRaw,
         {{0x0300, 0x09}},
         "Lives, extra, commas",
         "0300-09",
         ""},
        {"0300-09,", "", true, kCheatRaw, {{0x0300, 0x09}}, "", "0300-09", ""},
        // Hex fields read up to their first other character.
        {"03G0-9Z,Odd", "", true, kCheatRaw, {{0x0003, 0x09}}, "Odd", "0003-09", ""},
        {"0300-09;,Empty token", "", false},
        {"0300-09;junk,Bad second", "", false},
        {R"p(0075-??,Difficulty)p",
         "01,Easy,03,Hard",
         true,
         kCheatValueList,
         {{0x0075, 0x00}},
         "Difficulty",
         R"p(0075-??)p",
         "01,Easy,03,Hard"},
        {R"p(0075-??,Difficulty)p", "01,Easy,03", false},  // options must come in pairs
        {R"p(0075-??,Difficulty)p",
         "1ff,Big",
         true,
         kCheatValueList,
         {{0x0075, 0x00}},
         "Difficulty",
         R"p(0075-??)p",
         "FF,Big"},
        {R"p(0075-??,No options)p",
         "",
         true,
         kCheatRaw,
         {{0x0075, 0x00}},
         "No options",
         "0075-00",
         ""},
        {"SXIOPO-AEAEAE,Infinite lives",
         "",
         true,
         kCheatGameGenie,
         {},
         "Infinite lives",
         "SXIOPO-AEAEAE",
         ""},
        {"sxiopo,Lower case", "", false},
        {"SXIOPOA,Seven letters", "", false},
        {"SXIOPO-,Trailing dash", "", false},
        {",Nothing", "", false},
        {"APZLGITY,Eight", "", true, kCheatGameGenie, {}, "Eight", "APZLGITY", ""},
        // Runs of Game Genie codes in which the raw shape of a RAM code can be found are still
        // Game Genie codes.
        {"AAAAAAAA-AAAAAAAA-AAAAAA-AAAAAA,Four codes",
         "",
         true,
         kCheatGameGenie,
         {},
         "Four codes",
         "AAAAAAAA-AAAAAAAA-AAAAAA-AAAAAA",
         ""},
        {"SXIOPO-AEAEAE-SXIOPO-AEAEAE-SXIOPO,Five codes",
         "",
         true,
         kCheatGameGenie,
         {},
         "Five codes",
         "SXIOPO-AEAEAE-SXIOPO-AEAEAE-SXIOPO",
         ""},
    };
    for (const CodeLineCase& t : cases) {
        SCOPED_TRACE(t.codeLine);
        const std::optional<CheatEntry> e = ParseCheat(t.codeLine, "a note", t.options);
        ASSERT_EQ(e.has_value(), t.parses);
        if (!e) continue;
        EXPECT_EQ(e->kind, t.kind);
        EXPECT_EQ(e->name, t.name);
        EXPECT_EQ(e->note, "a note");
        EXPECT_EQ(e->enabled, 0);
        ASSERT_EQ(e->codes.size(), t.codes.size());
        for (size_t i = 0; i < t.codes.size(); ++i) {
            EXPECT_EQ(e->codes[i].address, t.codes[i].address);
            EXPECT_EQ(e->codes[i].value, t.codes[i].value);
        }
        const CheatCodeText text = FormatCheatCodes(*e);
        EXPECT_EQ(text.codes, t.formattedCodes);
        EXPECT_EQ(text.options, t.formattedOptions);
        // The text forms read back to the same cheat.
        const std::optional<CheatEntry> again =
            ParseCheat(text.codes + "," + e->name, e->note, text.options);
        ASSERT_TRUE(again.has_value());
        EXPECT_EQ(again->kind, e->kind);
        const CheatCodeText twice = FormatCheatCodes(*again);
        EXPECT_EQ(twice.codes, text.codes);
        EXPECT_EQ(twice.options, text.options);
    }
}

TEST(CheatCodes, ValueListOptionsAndDisplayName) {
    std::optional<CheatEntry> e = ParseCheat(R"p(0075-??,Difficulty)p", "", "01,Easy,03,Hard");
    ASSERT_TRUE(e);
    ASSERT_EQ(e->options.size(), 2u);
    EXPECT_EQ(e->options[0].value, 0x01);
    EXPECT_EQ(e->options[0].description, "Easy");
    EXPECT_EQ(e->options[1].value, 0x03);
    EXPECT_EQ(e->options[1].description, "Hard");
    EXPECT_EQ(CheatDisplayName(*e), "Difficulty => (Unknown)");
    e->codes[0].value = 3;
    EXPECT_EQ(CheatDisplayName(*e), "Difficulty => (Hard)");

    EXPECT_EQ(CheatDisplayName(*ParseCheat("0300-09,Lives", "", "")), "Lives");
    EXPECT_EQ(CheatDisplayName(*ParseCheat("GOSSIP,Gossip", "", "")), "Gossip");
    const CheatEntry found = NewFoundCheat(0x0123, 0x45, "Found");
    EXPECT_EQ(found.kind, kCheatFound);
    EXPECT_EQ(found.enabled, 1);
    ASSERT_EQ(found.codes.size(), 1u);
    EXPECT_EQ(found.codes[0].address, 0x0123);
    EXPECT_EQ(found.codes[0].value, 0x45);
    EXPECT_FALSE(CheatDisplayName(found).has_value());
    EXPECT_EQ(FormatCheatCodes(found).codes, "");
}

TEST(CheatCodes, GameGenieLettersDecode) {
    struct Case {
        const char* text;
        uint16_t address;
        uint8_t value, compare, hasCompare;
    };
    const Case cases[] = {
        {"AAAAAA", 0x8000, 0x00, 0x00, 0},   {"NNNNNN", 0xFFFF, 0xFF, 0x00, 0},
        {"SXIOPO", 0x91D9, 0xAD, 0x00, 0},   {"GOSSIP", 0xD1DD, 0x14, 0x00, 0},
        {"AAAAAAAA", 0x8000, 0x00, 0x00, 1}, {"NNNNNNNN", 0xFFFF, 0xFF, 0xFF, 1},
        {"APZLGITY", 0xB524, 0x10, 0x76, 1}, {"EOXUKSVN", 0xBDAC, 0x98, 0xFE, 1},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(t.text);
        std::vector<GameGeniePatch> patches;
        size_t count = 0;
        ASSERT_TRUE(DecodeGameGenie(t.text, &patches, &count));
        ASSERT_EQ(count, 1u);
        EXPECT_EQ(patches[0].text, t.text);
        EXPECT_EQ(patches[0].address, t.address);
        EXPECT_EQ(patches[0].value, t.value);
        EXPECT_EQ(patches[0].compare, t.compare);
        EXPECT_EQ(patches[0].hasCompare, t.hasCompare);
        EXPECT_EQ(patches[0].applied, 0);
    }
    size_t count = 0;
    EXPECT_TRUE(DecodeGameGenie("SXIOPO-AEAEAE-APZLGITY", nullptr, &count));
    EXPECT_EQ(count, 3u);
    for (const char* bad :
         {"", "-", "SXIOPO--AEAEAE", "sxiopo", "SXIOPB", "SXIOP", "SXIOPOAEA", "SXIOPO AEAEAE"}) {
        EXPECT_FALSE(DecodeGameGenie(bad)) << bad;
    }
    // A cheat holds at most 255 codes.
    std::string many = "AAAAAA";
    for (int i = 1; i < 256; ++i) many += "-AAAAAA";
    EXPECT_FALSE(DecodeGameGenie(many));
    EXPECT_FALSE(ParseCheat(many + ",Too many", "", "").has_value());
}

TEST(CheatCodes, LongTextsAreCutAtCharacterBoundaries) {
    const std::string name = std::string(127, 'x') + "\xC3\xA9" + "tail";  // é straddles 128
    const std::optional<CheatEntry> e = ParseCheat("0300-09," + name, std::string(600, 'n'), "");
    ASSERT_TRUE(e);
    EXPECT_EQ(e->name, std::string(127, 'x'));
    EXPECT_EQ(e->note.size(), kCheatNoteLength);
}

TEST(WildcardMatch, PatternsScanWithoutBacktracking) {
    struct Case {
        const char* pattern;
        const char* text;
        int result;
        std::vector<std::string> captures;
    };
    const Case cases[] = {
        {R"p(????-??)p", "0300-09", 1, {}},
        {R"p(????-??)p", "x0300-09", 0, {}},  // the failing character is skipped, not retried
        {R"p(????-??)p", "SXIOPO-AEAEAE", 0, {}},
        {R"p(????-??)p", "AAAAAAAA-AAAAAAAA-AAAAAA-AAAAAA", 1, {}},
        {R"p((????)-(??))p", "0300-09", 1, {"0300", "09"}},
        {R"p((????)-(??))p", R"p(0300-??)p", 1, {"0300", R"p(??)p"}},
        {R"p((????)-(??))p", "0300-0", 0, {}},
        {R"p(^(????)-(??),(*))p"
         "\n$",
         "0300-09,Infinite lives\n",
         1,
         {"0300", "09", "Infinite lives"}},
        {R"p(^(????)-(??),(*))p"
         "\n$",
         "0300-09,Name",
         0,
         {}},
        {R"p(^(????)-(??),(*))p"
         "\n$",
         "0300-09,\n",
         1,
         {"0300", "09", ""}},
        {"*b", "aab", 1, {}},
        {"a*", "a", 1, {}},
        {"(a*)", "abc", 1, {"a"}},
        {"x$", "ax\r\nb", 1, {}},
        {"^b", "a\nb", 1, {}},
        {"^b", "ab", 0, {}},
        {"\\?", "?", 1, {}},
        {"\\?", "a", 0, {}},
        {"\\(a\\)", "(a)", 1, {}},
        {"", "anything", 1, {}},
        {"a)", "a", -1, {}},
        {"(a))", "a", -1, {}},
    };
    for (const Case& t : cases) {
        SCOPED_TRACE(std::string(t.pattern) + " / " + t.text);
        std::vector<WildcardCapture> caps;
        ASSERT_EQ(WildcardMatch(t.pattern, t.text, &caps), t.result);
        if (t.result != 1) continue;
        for (size_t i = 0; i < t.captures.size(); ++i) {
            ASSERT_LT(i, caps.size());
            EXPECT_EQ(std::string_view(t.text).substr(caps[i].start, caps[i].length),
                      t.captures[i]);
        }
    }
}

}  // namespace
}  // namespace quil
