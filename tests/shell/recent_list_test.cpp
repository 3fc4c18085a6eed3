/*
 * Checks the recent-list helpers. RecentAdd updates a list in place, either moving a path to the
 * front or appending it; it matches case-sensitively and holds at most ten entries.
 * RecordOpenedFile records an opened file and its folder in Settings. RecentMenuText and
 * RecentMenuPath turn a list position and a path into a menu label and back.
 */
#include "shell/recent_list.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace quil {
namespace {

using List = std::vector<std::string>;

List Numbered(int count) {
    List l;
    for (int i = 0; i < count; ++i) l.push_back("/roms/" + std::to_string(i) + ".nes");
    return l;
}

TEST(RecentList, AddsMovesAndDropsAsUsersExpect) {
    struct Case {
        const char* what;
        List before;
        std::string text;
        bool toFront;
        List after;
    };
    List full = Numbered(10);
    List fullAfterNew = Numbered(9);
    fullAfterNew.insert(fullAfterNew.begin(), "/roms/new.nes");
    List fullMoved = Numbered(10);
    // Moves element 5 to the front and shifts elements 0 to 4 down by one, leaving 6 to 9 in
    // place. This is the expected result of moving /roms/5.nes to the top of a full list.
    std::rotate(fullMoved.begin(), fullMoved.begin() + 5, fullMoved.begin() + 6);
    const Case cases[] = {
        {"new entry to the front", {"/a", "/b"}, "/c", true, {"/c", "/a", "/b"}},
        {"new entry to the end", {"/a", "/b"}, "/c", false, {"/a", "/b", "/c"}},
        {"existing entry moves to the top", {"/a", "/b", "/c"}, "/c", true, {"/c", "/a", "/b"}},
        {"existing entry stays when added at the end", {"/a", "/b"}, "/a", false, {"/a", "/b"}},
        {"letter case makes a different entry",
         {"/a/Game.nes"},
         "/a/game.nes",
         true,
         {"/a/game.nes", "/a/Game.nes"}},
        {"an eleventh file pushes the oldest out", full, "/roms/new.nes", true, fullAfterNew},
        {"a full list reorders without loss", full, "/roms/5.nes", true, fullMoved},
        {"a full list takes nothing at the end", full, "/roms/new.nes", false,
         [&] {
             // Appending to a full list replaces its last entry, /roms/9.nes, with the new path.
             List l = Numbered(9);
             l.push_back("/roms/new.nes");
             return l;
         }()},
    };
    for (const Case& c : cases) {
        List list = c.before;
        RecentAdd(list, c.text, c.toFront);
        EXPECT_EQ(list, c.after) << c.what;
    }
}

TEST(RecentList, OpeningAFileRecordsItAndItsFolderAndNamesMenuItems) {
    Settings s;
    s.recentDirs = {"/games/other"};
    // The '..' step is resolved before storing. Files go to the front, while a new folder is
    // appended after /games/other, and reopening from a folder already listed adds no duplicate.
    RecordOpenedFile(s, "/games/nes/../nes/Zelda & Co.nes");
    RecordOpenedFile(s, "/games/other/b.nes");
    EXPECT_EQ(s.recentFiles, (List{"/games/other/b.nes", "/games/nes/Zelda & Co.nes"}));
    EXPECT_EQ(s.recentDirs, (List{"/games/other", "/games/nes"}));
    EXPECT_EQ(RecentMenuText(0, s.recentFiles[0]), "&1 /games/other/b.nes");
    // Labels count from one, so position 9 reads '&10'.
    EXPECT_EQ(RecentMenuText(9, "/x"), "&10 /x");
}

TEST(RecentList, MenuTextsShowTheirPathAsItStandsAndGiveItBack) {
    // '&' would otherwise be taken as the mnemonic mark; blanks belong to the path.
    const struct {
        const char* path;
        const char* text;
    } cases[] = {
        {"/games/Tom & Jerry.nes", "&2 /games/Tom && Jerry.nes"},
        {"/my games/a && b.nes", "&2 /my games/a &&&& b.nes"},
        {"/plain.nes", "&2 /plain.nes"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RecentMenuText(1, c.path), c.text);
        EXPECT_EQ(RecentMenuPath(c.text), c.path);
    }
    EXPECT_EQ(RecentMenuPath("&1"), "") << "a text without a path";
}

}  // namespace
}  // namespace quil
