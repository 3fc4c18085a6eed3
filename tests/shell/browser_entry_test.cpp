// What the browser shows about a file: the tile name and region from the file name, the facts
// from the iNES header, and the order of the list under each column.
#include "shell/browser_entry.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "shell/region_tags.h"

namespace quil {
namespace {

TEST(RegionTags, TileNameAndRegionComeFromTheFileName) {
    struct Case {
        const char* file;
        const char* tileName;
        const char* region;  // "" when none
    };
    const Case cases[] = {
        {"Game (U).nes", "Game", "US"},
        {"(U) Game.nes", "", "US"},
        {"Game (J) [!].zip", "Game", "Japan"},
        {"Game (JU).nes", "Game", "Japan/US"},
        {"Game (UE).nes", "Game", "US/Europe"},
        {"Game (G).nes", "Game", "German"},
        {"Game (E) (U).nes", "Game (E)", "US"},  // the table's order decides, not the position
        {"Game (u).nes", "Game (u).nes", ""},    // tags are case-sensitive
        {"Game.nes", "Game.nes", ""},
        {"Game (USA).nes", "Game", "US"},
        {"Game (Japan, USA).nes", "Game", "Japan/US"},
        {"Game (USA, Europe) (Rev 1).zip", "Game", "US/Europe"},
        {"Game (Japan, Europe).nes", "Game", "Japan/Europe"},
        {"Game (Germany).nes", "Game", "German"},
        {"Game (France).nes", "Game", "France"},
        {"Game (Australia).nes", "Game", "Australia"},
        {"Game (Italy).nes", "Game", "Italy"},
        {"Game (Europe).nes", "Game", "Europe"},
        {"Game (Japan).nes", "Game", "Japan"},
        {"Game (World).nes", "Game", "World"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(TileName(c.file), c.tileName);
        const auto tag = FindRegionTag(c.file);
        EXPECT_EQ(tag ? std::string(tag->text) : std::string(), c.region);
    }
}

BrowserEntry File(const char* text, uint32_t size, uint8_t byte6, uint8_t byte7 = 0) {
    BrowserEntry e;
    e.text = text;
    e.imageSize = size;
    e.header = {'N', 'E', 'S', 0x1A, 2, 1, byte6, byte7};
    return e;
}

BrowserEntry Folder(const char* text) {
    BrowserEntry e;
    e.text = text;
    e.folder = true;
    return e;
}

TEST(BrowserEntries, HeaderFactsAsTheListShowsThem) {
    struct Case {
        BrowserEntry e;
        uint32_t mapper;
        bool battery;
        uint32_t kbit;
        uint32_t kb;
        const char* board;  // null when unknown
    };
    const Case cases[] = {
        {File("a.nes", 40976, 0x12), 1, true, 320, 40, "MMC1"},
        {File("b.nes", 262160, 0x40, 0x40), 68, false, 2048, 256, "Sunsoft 4"},
        // Any of byte 7's bits 1-3 set: only byte 6's nibble counts.
        {File("c.nes", 24592, 0x40, 0x42), 4, false, 192, 24, "MMC3"},
        {File("d.nes", 24592, 0xF0, 0xF0), 255, false, 192, 24, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.e.text);
        EXPECT_EQ(EntryMapper(c.e), c.mapper);
        EXPECT_EQ(EntryBattery(c.e), c.battery);
        EXPECT_EQ(EntrySizeKbit(c.e), c.kbit);
        EXPECT_EQ(EntrySizeKb(c.e), c.kb);
        const char* board = EntryBoardName(c.e);
        EXPECT_EQ(board ? std::string(board) : "", c.board ? std::string(c.board) : "");
    }
}

TEST(BrowserEntries, SortOrderForEachColumnAndDirection) {
    const std::vector<BrowserEntry> items = {
        File("beta.nes", 300000, 0x02),  Folder("Sub"),
        File("Alpha.nes", 100000, 0x40), Folder(".."),
        File("gamma.zip", 200000, 0x10), Folder("art"),
    };
    struct Case {
        BrowserSort column;
        int direction;
        std::vector<std::string> order;
    };
    const Case cases[] = {
        {kSortName, 1, {"..", "art", "Sub", "Alpha.nes", "beta.nes", "gamma.zip"}},
        {kSortName, -1, {"gamma.zip", "beta.nes", "Alpha.nes", "Sub", "art", ".."}},
        {kSortSize, 1, {"..", "art", "Sub", "Alpha.nes", "gamma.zip", "beta.nes"}},
        // Size twice: descending, folders last.
        {kSortSize, -1, {"beta.nes", "gamma.zip", "Alpha.nes", "Sub", "art", ".."}},
        {kSortMapper, 1, {"..", "art", "Sub", "beta.nes", "gamma.zip", "Alpha.nes"}},
        {kSortBattery, -1, {"beta.nes", "Alpha.nes", "gamma.zip", "Sub", "art", ".."}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " direction " << c.direction);
        std::vector<BrowserEntry> sorted = items;
        SortBrowserEntries(sorted, c.column, c.direction);
        std::vector<std::string> order;
        for (const BrowserEntry& e : sorted) order.push_back(e.text);
        EXPECT_EQ(order, c.order);
    }
}

}  // namespace
}  // namespace quil
