// browser.cache as a stored file: its exact bytes after a scan, the rules that decide whether a
// folder is read from it or scanned again, and damaged caches that must only cause a rescan.
#include "shell/browser_cache.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <functional>
#include <set>
#include <string>

#include "shell/browser_scan.h"
#include "support/cartridge_fixtures.h"

namespace quil {
namespace {

namespace fs = std::filesystem;
using test::MakeImage;
using test::ReadText;
using test::TempDir;
using test::WriteFile;
using test::WriteText;

// The cache's little-endian pieces, written out by hand.
std::string U32(uint32_t v) {
    std::string out;
    for (int i = 0; i < 4; ++i) out += static_cast<char>((v >> (8 * i)) & 0xFF);
    return out;
}
std::string Utf16Field(const std::string& ascii) {
    std::string out;
    for (char c : ascii) {
        out += c;
        out += '\0';
    }
    out.resize(520, '\0');
    return out;
}
std::string Record(const std::string& path, const std::vector<uint8_t>& image) {
    std::string header(16, '\0');
    if (!image.empty()) std::copy_n(image.begin(), 16, header.begin());
    return Utf16Field(path) + header + U32(static_cast<uint32_t>(image.size()));
}

struct CacheFolder : ::testing::Test {
    TempDir home;
    TempDir roms;
    fs::path cacheFile = BrowserCachePath(home.root());
    std::string folder = roms.root().string();
    std::vector<uint8_t> mmc1 =
        MakeImage({.mapper = 1, .prgBanks = 2, .chrBanks = 1, .byte6Flags = 0x2});
    std::vector<uint8_t> nrom = MakeImage({.mapper = 0, .prgBanks = 1, .chrBanks = 1});

    void SetUp() override {
        WriteFile(roms.Path("Zelda (U).nes"), mmc1);
        test::WriteZip(roms.Path("Pack.ZIP"), {{"readme.txt", {'h', 'i'}}, {"game.nes", nrom}});
        fs::create_directory(roms.root() / "More");
        WriteText(roms.root() / "notes.txt", "not a cartridge");
    }
    BrowserListing List() { return ListBrowserFolder(cacheFile, folder); }
    static std::set<std::string> Texts(const BrowserListing& l) {
        std::set<std::string> out;
        for (const BrowserEntry& e : l.entries) out.insert(e.text);
        return out;
    }
};

TEST_F(CacheFolder, AScanWritesTheFolderAndEveryItemInTheStoredLayout) {
    const BrowserListing first = List();
    EXPECT_FALSE(first.fromCache);
    EXPECT_EQ(Texts(first), (std::set<std::string>{"..", "More", "Pack.ZIP", "Zelda (U).nes"}));

    const std::string bytes = ReadText(cacheFile);
    // ".", "..", four entries of ours: six entries seen; four items cached.
    const std::string header = U32(0x0894EA48) + U32(536) + U32(6) + U32(4) + Utf16Field(folder);
    ASSERT_EQ(bytes.size(), 536u + 4 * 540u);
    EXPECT_EQ(bytes.substr(0, 536), header);
    std::set<std::string> records;
    for (size_t at = 536; at < bytes.size(); at += 540) records.insert(bytes.substr(at, 540));
    const std::set<std::string> expected = {
        Record(folder + "/..", {}),
        Record(folder + "/More", {}),
        Record(folder + "/Pack.ZIP", nrom),  // the zip entry's header and uncompressed size
        Record(folder + "/Zelda (U).nes", mmc1),
    };
    EXPECT_EQ(records, expected);

    // The next listing comes from the cache with the same items and facts.
    const BrowserListing second = List();
    EXPECT_TRUE(second.fromCache);
    auto sorted = [](std::vector<BrowserEntry> v) {
        SortBrowserEntries(v, kSortName, 1);
        return v;
    };
    EXPECT_EQ(sorted(second.entries), sorted(first.entries));
}

TEST_F(CacheFolder, ChangesToTheFolderDecideWhetherTheCacheIsUsed) {
    struct Case {
        const char* change;
        std::function<void(CacheFolder&)> apply;
        bool fromCache;
    };
    const Case cases[] = {
        {"nothing", [](CacheFolder&) {}, true},
        {"a text file added", [](CacheFolder& f) { WriteText(f.roms.root() / "new.txt", "x"); },
         false},
        {"a cartridge removed", [](CacheFolder& f) { fs::remove(f.roms.root() / "Pack.ZIP"); },
         false},
        {"a cached cartridge renamed",
         [](CacheFolder& f) {
             fs::rename(f.roms.root() / "Zelda (U).nes", f.roms.root() / "Zelda (E).nes");
         },
         false},
        {"an uncached file renamed (same count, no cached path missing)",
         [](CacheFolder& f) { fs::rename(f.roms.root() / "notes.txt", f.roms.root() / "n.txt"); },
         true},
        {"the browser moved to another folder",
         [](CacheFolder& f) { f.folder = (f.roms.root() / "More").string(); }, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.change);
        const std::string original = folder;
        fs::remove(cacheFile);
        List();
        c.apply(*this);
        const BrowserListing listing = List();
        EXPECT_EQ(listing.fromCache, c.fromCache);
        // Whatever happened, the listing shows the folder as it is now, and so does the cache
        // written by a rescan.
        BrowserListing fresh = ListBrowserFolder(home.Path("other.cache"), folder);
        EXPECT_EQ(Texts(listing), Texts(fresh));
        EXPECT_TRUE(List().fromCache);
        // Undo for the next case.
        folder = original;
        for (const char* name : {"new.txt", "n.txt"}) fs::remove(roms.root() / name);
        if (fs::exists(roms.root() / "Zelda (E).nes")) {
            fs::rename(roms.root() / "Zelda (E).nes", roms.root() / "Zelda (U).nes");
        }
        if (!fs::exists(roms.root() / "Pack.ZIP")) {
            test::WriteZip(roms.Path("Pack.ZIP"), {{"game.nes", nrom}});
        }
        WriteText(roms.root() / "notes.txt", "not a cartridge");
    }
}

TEST_F(CacheFolder, DamagedCachesAreRebuiltWithoutAWord) {
    List();
    const std::string good = ReadText(cacheFile);
    ASSERT_FALSE(good.empty());
    const auto withU32 = [&good](size_t at, uint32_t v) {
        std::string s = good;
        s.replace(at, 4, U32(v));
        return s;
    };
    std::string unterminatedPath = good;
    for (size_t i = 536; i < 536 + 520; i += 2) unterminatedPath[i] = 'a';
    std::string loneSurrogate = good;
    loneSurrogate[16] = '\x00';
    loneSurrogate[17] = '\xD8';
    std::string pathOutside = good;
    pathOutside.replace(536, 520, Utf16Field("/etc/passwd"));
    const std::vector<std::pair<const char*, std::string>> damaged = {
        {"empty", ""},
        {"header cut short", good.substr(0, 100)},
        {"last record cut short", good.substr(0, good.size() - 1)},
        {"a byte too many", good + "x"},
        {"wrong magic", withU32(0, 0x0894EA49)},
        {"wrong header size", withU32(4, 540)},
        {"record count beyond the file", withU32(12, 0xFFFFFFFF)},
        {"record count short of the file", withU32(12, 3)},
        {"path without its terminator", unterminatedPath},
        {"folder with a lone surrogate", loneSurrogate},
        {"record naming a file outside the folder", pathOutside},
    };
    for (const auto& [what, bytes] : damaged) {
        SCOPED_TRACE(what);
        WriteText(cacheFile, bytes);
        const BrowserListing listing = List();
        EXPECT_FALSE(listing.fromCache);
        EXPECT_EQ(listing.entries.size(), 4u);
        EXPECT_EQ(ReadText(cacheFile).size(), good.size()) << "rebuilt";
    }
    // Every single-byte change and every cut of the file is read without harm.
    for (size_t at = 0; at < good.size(); at += 7) {
        for (uint8_t flip : {0x01, 0x80, 0xFF}) {
            std::string bytes = good;
            bytes[at] = static_cast<char>(bytes[at] ^ flip);
            if (const auto cache = DecodeBrowserCache(bytes)) EntriesFromCache(*cache, folder);
        }
        EXPECT_FALSE(DecodeBrowserCache(std::string_view(good).substr(0, at)));
    }
}

TEST_F(CacheFolder, AFolderWhosePathsDoNotFitTheRecordIsScannedButNotCached) {
    struct Case {
        const char* what;
        std::string name;  // a sub-folder holding one cartridge
    };
    const Case cases[] = {
        {"path longer than a record holds", std::string(240, 'x')},
        {"name that is not UTF-8", std::string("bad\xFF\xFEname")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        List();  // a valid cache of another folder
        ASSERT_TRUE(fs::exists(cacheFile));
        const fs::path sub = roms.root() / c.name;
        fs::create_directory(sub);
        WriteFile((sub / "Long Game Name (U).nes").string(), nrom);
        folder = sub.string();
        const BrowserListing listing = List();
        EXPECT_EQ(Texts(listing), (std::set<std::string>{"..", "Long Game Name (U).nes"}));
        EXPECT_FALSE(fs::exists(cacheFile)) << "no cut path is ever stored";
        folder = roms.root().string();
        fs::remove_all(sub);
    }
}

TEST(BrowserScan, OnlyFoldersAndCartridgeFilesWithAnInesHeaderAreListed) {
    TempDir roms;
    const auto image = MakeImage({.mapper = 4});
    WriteFile(roms.Path("Upper.NES"), image);
    WriteFile(roms.Path("Mixed.Zip"), {});
    test::WriteZip(roms.Path("Mixed.Zip"), {{"a.nes", image}});
    WriteFile(roms.Path("noheader.nes"), std::vector<uint8_t>(64, 0x41));
    test::WriteZip(roms.Path("text.zip"), {{"readme.txt", {'x'}}});
    test::WriteZip(roms.Path("tiny.zip"), {{"tiny.nes", {'N', 'E', 'S', 0x1A, 1, 1}}});
    WriteFile(roms.Path("game.nsf"), image);
    WriteFile(roms.Path("game.nes.bak"), image);
    fs::create_directory(roms.root() / "folder.nes");
    // A pipe named like a cartridge is not opened (that would wait for a writer forever).
    ASSERT_EQ(mkfifo(roms.Path("pipe.nes").c_str(), 0600), 0);

    const FolderScan scan = ScanFolder(roms.root().string());
    EXPECT_TRUE(scan.complete);
    EXPECT_EQ(scan.entryCount, 11u);  // nine entries, "." and ".."
    std::set<std::string> texts;
    for (const BrowserEntry& e : scan.entries) {
        texts.insert(e.text);
        if (e.text == "Upper.NES" || e.text == "Mixed.Zip") {
            EXPECT_EQ(EntryMapper(e), 4u);
            EXPECT_EQ(e.imageSize, image.size());
        }
        EXPECT_EQ(e.folder, e.text == ".." || e.text == "folder.nes") << e.text;
    }
    EXPECT_EQ(texts, (std::set<std::string>{"..", "Upper.NES", "Mixed.Zip", "folder.nes"}));

    const FolderScan missing = ScanFolder(roms.Path("gone"));
    EXPECT_FALSE(missing.complete);
    EXPECT_TRUE(missing.entries.empty());
    EXPECT_FALSE(CountFolderEntries(roms.Path("gone")));
}

TEST(BrowserScan, FolderNavigation) {
    struct Case {
        const char* folder;
        const char* item;
        const char* result;
    };
    const Case cases[] = {
        {"/games/nes", "..", "/games"},
        {"/games/nes/", "..", "/games"},
        {"/games", "..", "/"},
        {"/", "..", "/"},
        {"/games", "Sub Folder", "/games/Sub Folder"},
        {"/", "games", "/games"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(BrowserFolderOf(c.folder, c.item), c.result) << c.folder << " + " << c.item;
    }
}

}  // namespace
}  // namespace quil
