// The netplay game list of the ROM folder: which files it offers, in which order, when it is
// cached, and which file a game start opens.
#include "netplay/netplay_games.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "netplay/kaillera_api.h"
#include "support/cartridge_fixtures.h"

namespace quil::netplay {
namespace {

namespace fs = std::filesystem;

TEST(NetplayGamesTest, ListsValidCartridgesOfTheFolderTreeSortedWithDuplicates) {
    test::TempDir dir;
    const fs::path roms = dir.root() / "roms";
    fs::create_directories(roms / "sub" / "deeper");
    const std::vector<uint8_t> image = test::MakeImage({});
    test::WriteFile((roms / "b.nes").string(), image);
    test::WriteFile((roms / "A.NES").string(), image);
    test::WriteFile((roms / "sub" / "b.nes").string(), image);
    test::WriteFile((roms / "sub" / "deeper" / "c (U).nes").string(), image);
    test::WriteZip((roms / "sub" / "z.zip").string(), {{"game.nes", image}});
    test::WriteFile((roms / "notes.txt").string(), image);                  // not a cartridge name
    test::WriteFile((roms / "broken.nes").string(), {'N', 'O', 'P', 'E'});  // no iNES header
    test::WriteZip((roms / "empty.zip").string(), {{"readme.txt", {'h', 'i'}}});

    bool hasGames = false;
    const std::vector<uint8_t> list = BuildGameList(roms, dir.root(), hasGames);
    EXPECT_TRUE(hasGames);
    const std::string expected("A.NES\0b.nes\0b.nes\0c (U).nes\0z.zip\0\0", 35);
    EXPECT_EQ(std::string(list.begin(), list.end()), expected);
    EXPECT_EQ(UnpackGameList(list),
              (std::vector<std::string>{"A.NES", "b.nes", "b.nes", "c (U).nes", "z.zip"}));
    EXPECT_FALSE(GameListCacheExists(dir.root()));  // short lists are never cached

    // A game start opens the first match, files of a folder before its sub-folders, ignoring
    // letter case; a name not there finds nothing.
    EXPECT_EQ(FindGameFile(roms, "B.nes"), roms / "b.nes");
    EXPECT_EQ(FindGameFile(roms, "C (u).NES"), roms / "sub" / "deeper" / "c (U).nes");
    EXPECT_TRUE(FindGameFile(roms, "missing.nes").empty());

    // An empty or missing folder gives an empty list.
    const std::vector<uint8_t> none = BuildGameList(dir.root() / "nothing", dir.root(), hasGames);
    EXPECT_FALSE(hasGames);
    EXPECT_EQ(none, std::vector<uint8_t>{0});
}

TEST(NetplayGamesTest, LongListsAreCachedAndTheCacheIsReadBack) {
    test::TempDir dir;
    const fs::path roms = dir.root() / "roms";
    fs::create_directories(roms);
    const std::vector<uint8_t> image = test::MakeImage({});
    // 700 names of 30 bytes make a list longer than 16384 bytes.
    for (int i = 0; i < 700; ++i) {
        char name[40];
        std::snprintf(name, sizeof name, "game number %04d of many.nes", i);
        test::WriteFile((roms / name).string(), image);
    }
    bool hasGames = false;
    const std::vector<uint8_t> list = BuildGameList(roms, dir.root(), hasGames);
    ASSERT_GT(list.size(), kNetplayCacheThreshold);
    ASSERT_TRUE(GameListCacheExists(dir.root()));
    EXPECT_EQ(test::ReadFile((dir.root() / kNetplayCacheName).string()), list);

    // The cache is the list from now on, even after the folder has changed...
    fs::remove_all(roms);
    EXPECT_EQ(BuildGameList(roms, dir.root(), hasGames), list);
    EXPECT_TRUE(hasGames);
    // ...until it is deleted (as the dialog does on opening).
    DeleteGameListCache(dir.root());
    EXPECT_EQ(BuildGameList(roms, dir.root(), hasGames), std::vector<uint8_t>{0});
    // A cache shorter than the threshold is not used.
    test::WriteFile((dir.root() / kNetplayCacheName).string(), {'x', 0, 0});
    EXPECT_EQ(BuildGameList(roms, dir.root(), hasGames), std::vector<uint8_t>{0});
}

}  // namespace
}  // namespace quil::netplay
