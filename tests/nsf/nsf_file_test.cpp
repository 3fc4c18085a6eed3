// NSF files: the header fields, the files that are refused, and where the data lands.
#include "nsf/nsf_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>

#include "nsf/nsf_player.h"
#include "nsf/nsf_test_support.h"
#include "support/cartridge_fixtures.h"

namespace quil {
namespace {

using test::NsfBuilder;

TEST(NsfFile, HeaderFieldsAndTexts) {
    NsfBuilder b;
    b.totalSongs = 12;
    b.startingSong = 3;
    b.loadAddress = 0x8100;
    b.initAddress = 0x8123;
    b.playAddress = 0x8456;
    b.title = std::string(32, 'T');  // exactly 32 characters: no terminating NUL in the file
    b.artist = "Someone";
    b.expansion = 0x01;
    b.banks = {0, 0, 0, 0, 0, 0, 0, 5};
    const auto bytes = b.Bytes();

    NsfHeader h;
    ASSERT_EQ(ParseNsfHeader(bytes, h), NsfError::kNone);
    EXPECT_EQ(h.totalSongs, 12);
    EXPECT_EQ(h.startingSong, 3);
    EXPECT_EQ(h.loadAddress, 0x8100);
    EXPECT_EQ(h.initAddress, 0x8123);
    EXPECT_EQ(h.playAddress, 0x8456);
    EXPECT_EQ(h.title, std::string(32, 'T'));
    EXPECT_EQ(h.artist, "Someone");
    EXPECT_EQ(h.copyright, "Copyright");
    EXPECT_TRUE(h.vrc6());
    EXPECT_TRUE(h.banked());
    EXPECT_EQ(h.initialBanks[7], 5);
}

TEST(NsfFile, RefusedFiles) {
    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        NsfError error;
    };
    auto with = [](auto change) {
        NsfBuilder b;
        change(b);
        return b.Bytes();
    };
    auto bytes = NsfBuilder().Bytes();
    auto badMagic = bytes;
    badMagic[3] = 'N';
    auto noEof = bytes;
    noEof[4] = 0;
    const Case cases[] = {
        {"empty file", {}, NsfError::kNotNsf},
        {"header cut short", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 127),
         NsfError::kNotNsf},
        {"wrong magic", badMagic, NsfError::kNotNsf},
        {"magic without $1A", noEof, NsfError::kNotNsf},
        {"revision 2", with([](NsfBuilder& b) { b.version = 2; }), NsfError::kWrongRevision},
        {"revision 0", with([](NsfBuilder& b) { b.version = 0; }), NsfError::kWrongRevision},
        {"no songs", with([](NsfBuilder& b) { b.totalSongs = 0; }), NsfError::kUnplayable},
        {"data below $8000", with([](NsfBuilder& b) { b.loadAddress = 0x6000; }),
         NsfError::kUnplayable},
        {"header only", std::vector<uint8_t>(bytes.begin(), bytes.begin() + 128),
         NsfError::kUnplayable},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.what);
        NsfHeader h;
        EXPECT_EQ(ParseNsfHeader(k.bytes, h), k.error);

        // The player refuses it without touching the console; only the revision is told.
        auto c = std::make_unique<Console>();
        NsfPlayer p;
        std::vector<std::string> boxes;
        EXPECT_FALSE(
            LoadNsfFromMemory(*c, p, k.bytes, [&](const std::string& t) { boxes.push_back(t); }));
        EXPECT_FALSE(p.loaded);
        EXPECT_TRUE(c->cart.image.empty());
        if (k.error == NsfError::kWrongRevision) {
            EXPECT_EQ(boxes,
                      std::vector<std::string>{"Sorry this NSF's format is not revision 1.0"});
        } else {
            EXPECT_TRUE(boxes.empty());
        }
    }
}

TEST(NsfFile, StartingSongOutsideTheSongsStartsTheFirst) {
    for (uint8_t start : {0, 6}) {
        NsfBuilder b;
        b.totalSongs = 5;
        b.startingSong = start;
        NsfHeader h;
        ASSERT_EQ(ParseNsfHeader(b.Bytes(), h), NsfError::kNone);
        EXPECT_EQ(h.startingSong, 1);
    }
}

TEST(NsfFile, WhereTheDataLands) {
    struct Case {
        uint16_t load;
        std::array<uint8_t, 8> banks;
        size_t dataBytes;
        uint32_t offset, size;
    };
    const Case cases[] = {
        {0x8000, {}, 40960, 0, 40960},
        {0xC000, {}, 100, 0x4000, 0x4000 + 100},
        {0xFFFF, {}, 1, 0x7FFF, 0x8000},
        // Bank-switched files pad bank 0 by the low 12 bits of the load address.
        {0x8123, {0, 1, 2, 3, 4, 5, 6, 7}, 0x2000, 0x123, 0x2123},
        {0xA000, {0, 1, 2, 3, 4, 5, 6, 7}, 0x2000, 0, 0x2000},
        // Nothing past 256 banks of 4 KB can be reached: the image stops there.
        {0x8000, {0, 1, 2, 3, 4, 5, 6, 7}, 0x180000, 0, 0x100000},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.load);
        NsfHeader h;
        h.loadAddress = k.load;
        h.initialBanks = k.banks;
        const NsfImageLayout layout = NsfLayout(h, 128 + k.dataBytes);
        EXPECT_EQ(layout.dataOffset, k.offset);
        EXPECT_EQ(layout.dataSize, k.size);
    }
}

TEST(NsfFile, ReadingFiles) {
    const test::TempDir dir;
    const auto folder = dir.root();
    const auto path = folder / "read.nsf";
    const auto bytes = NsfBuilder().Bytes();
    {
        std::unique_ptr<std::FILE, int (*)(std::FILE*)> f(std::fopen(path.c_str(), "wb"),
                                                          std::fclose);
        ASSERT_TRUE(f);
        std::fwrite(bytes.data(), 1, bytes.size(), f.get());
    }
    std::vector<uint8_t> read;
    EXPECT_TRUE(ReadNsfFile(path, read));
    EXPECT_EQ(read, bytes);
    std::filesystem::remove(path);

    EXPECT_FALSE(ReadNsfFile(path, read)) << "a missing file";
    EXPECT_FALSE(ReadNsfFile(folder, read)) << "a folder";
    auto c = std::make_unique<Console>();
    NsfPlayer p;
    EXPECT_FALSE(LoadNsf(*c, p, folder));
}

}  // namespace
}  // namespace quil
