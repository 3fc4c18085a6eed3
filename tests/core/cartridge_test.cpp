#include "core/cartridge.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <memory>

#include "boards/board.h"
#include "core/power_up.h"
#include "support/cartridge_fixtures.h"

namespace quil {
namespace {

using test::ImageSpec;
using test::IpsRecord;
using test::MakeImage;
using test::MakeIps;
using test::TempDir;
using test::WriteFile;
using test::WriteZip;
using test::ZipEntry;

std::unique_ptr<Console> NewConsole() {
    return std::make_unique<Console>();
}

TEST(BankMask, IsNextPowerOfTwoMinusOne) {
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0, 0xFFFFFFFFu},
        {1, 0},
        {2, 1},
        {3, 3},
        {4, 3},
        {8, 7},
        {9, 15},
        {255, 255},
        {256, 255},
        {257, 511},
        {65536, 65535},
        {65537, 131071},
        {0x80000000u, 0x7FFFFFFFu},
        {0x80000001u, 0xFFFFFFFFu},
    };
    for (auto [count, mask] : cases) EXPECT_EQ(BankMask(count), mask) << count;
}

struct HeaderCase {
    const char* name;
    uint8_t byte6, byte7, prgBanks, chrBanks;
    uint32_t mapper;  // after the fix-ups
    uint32_t flags;   // bits 8-15
};

TEST(CartridgeHeader, DecodesMapperAndFlags) {
    const HeaderCase cases[] = {
        {"mapper from both nibbles", 0x20, 0x40, 2, 1, 66, 0},
        {"byte 7 bit 0 keeps the high nibble", 0x20, 0x41, 2, 1, 66, 0},
        {"byte 7 bit 1 drops the high nibble", 0x20, 0x42, 2, 1, 2, 0},
        {"byte 7 bit 2 drops the high nibble", 0x20, 0x44, 2, 1, 2, 0},
        {"byte 7 bits 2 and 3 drop the high nibble", 0x20, 0x4C, 2, 1, 2, 0},
        {"byte 7 bit 3 alone marks NES 2.0: both nibbles count", 0x20, 0x48, 2, 1, 66, 0},
        {"mapper 0 with 16 KB CHR runs as CNROM", 0x00, 0x00, 2, 2, 3, 0},
        {"mapper 0 with 8 KB CHR stays NROM", 0x00, 0x00, 2, 1, 0, 0},
        {"mapper 0 with CHR RAM stays NROM", 0x00, 0x00, 2, 0, 0, 0},
        {"vertical mirroring", 0x01, 0x00, 1, 1, 0, kFlagVertical},
        {"battery", 0x02, 0x00, 1, 1, 0, kFlagBattery},
        {"trainer", 0x04, 0x00, 1, 1, 0, kFlagTrainer},
        {"four screens", 0x08, 0x00, 1, 1, 0, kFlagFourScreen},
        {"all four bits", 0x0F, 0x00, 1, 1, 0,
         kFlagVertical | kFlagBattery | kFlagTrainer | kFlagFourScreen},
    };
    for (const HeaderCase& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<uint8_t> image =
            MakeImage({.mapper = 0,
                       .prgBanks = k.prgBanks,
                       .chrBanks = k.chrBanks,
                       .byte6Flags = static_cast<uint8_t>(k.byte6 & 0x0F)});
        image[6] = k.byte6;
        image[7] = k.byte7;
        auto c = NewConsole();
        c->cart.flags = 0xABCD0000u;  // bits 16-31 are not the header's
        ASSERT_EQ(LoadCartridgeFromMemory(*c, image), LoadResult::kLoaded);
        EXPECT_EQ(c->cart.mapper(), k.mapper);
        EXPECT_EQ(c->cart.flags & 0xFF00u, k.flags);
        EXPECT_EQ(c->cart.flags >> 16, 0xABCDu);
        EXPECT_EQ(c->cart.prgBanks, k.prgBanks);
        EXPECT_EQ(c->cart.chrBanks, k.chrBanks);
        EXPECT_EQ(c->cart.prgMask, BankMask(k.prgBanks));
        EXPECT_EQ(c->cart.chrMask, BankMask(k.chrBanks));
    }
}

TEST(CartridgeHeader, UnknownMapperIsUnsupportedAndKeepsItsNumber) {
    for (uint32_t mapper : {6u, 12u, 100u, 255u}) {
        auto c = NewConsole();
        EXPECT_EQ(LoadCartridgeFromMemory(*c, MakeImage({.mapper = mapper})),
                  LoadResult::kBoardUnsupported);
        EXPECT_EQ(c->cart.mapper(), mapper);
        EXPECT_FALSE(c->cart.loaded());
        EXPECT_TRUE(c->cart.image.empty());
        EXPECT_EQ(c->board.powerUp, nullptr);
    }
}

TEST(CartridgeHeader, SizeMustCoverEveryBankTheHeaderNames) {
    struct SizeCase {
        uint8_t byte6Flags;
        uint32_t prgBanks, chrBanks;
    };
    for (SizeCase k :
         {SizeCase{0, 2, 1}, SizeCase{4, 2, 1}, SizeCase{0, 1, 0}, SizeCase{4, 3, 5}}) {
        const std::vector<uint8_t> exact =
            MakeImage({.prgBanks = k.prgBanks, .chrBanks = k.chrBanks, .byte6Flags = k.byte6Flags});
        const uint32_t needed =
            16 + ((k.byte6Flags & 4) ? 512 : 0) + 16384 * k.prgBanks + 8192 * k.chrBanks;
        ASSERT_EQ(exact.size(), needed);
        std::vector<uint8_t> shorter(exact.begin(), exact.end() - 1);
        std::vector<uint8_t> longer = exact;
        longer.insert(longer.end(), 1000, 0xEE);

        auto c = NewConsole();
        EXPECT_EQ(LoadCartridgeFromMemory(*c, shorter), LoadResult::kMissingOrCorrupt);
        EXPECT_FALSE(c->cart.loaded());
        EXPECT_EQ(LoadCartridgeFromMemory(*c, exact), LoadResult::kLoaded);
        EXPECT_EQ(LoadCartridgeFromMemory(*c, longer), LoadResult::kLoaded);
        EXPECT_EQ(c->cart.imageSize, longer.size());
    }
}

TEST(CartridgeHeader, RefusesWhatIsNoImage) {
    const std::vector<uint8_t> good = MakeImage({});
    std::vector<uint8_t> noMagic = good;
    noMagic[3] = 0x1B;
    std::vector<uint8_t> noPrg = MakeImage({.prgBanks = 0, .chrBanks = 1});
    const std::vector<std::vector<uint8_t>> bad = {
        {},
        {'N', 'E', 'S', 0x1A},
        std::vector<uint8_t>(good.begin(), good.begin() + 15),
        noMagic,
        noPrg};
    for (const auto& image : bad) {
        auto c = NewConsole();
        EXPECT_EQ(LoadCartridgeFromMemory(*c, image), LoadResult::kMissingOrCorrupt)
            << image.size();
        EXPECT_FALSE(c->cart.loaded());
    }
}

TEST(CartridgeImage, PointsPrgAndChrPastHeaderAndTrainer) {
    auto c = NewConsole();
    ASSERT_EQ(
        LoadCartridgeFromMemory(*c, MakeImage({.prgBanks = 2, .chrBanks = 2, .byte6Flags = 4})),
        LoadResult::kLoaded);
    const CartridgeImage& cart = c->cart;
    EXPECT_EQ(cart.prg, cart.image.data() + 16 + 512);
    EXPECT_EQ(cart.chr, cart.prg + 2 * 16384);
    EXPECT_EQ(cart.prgSize, 2u * 16384);
    EXPECT_EQ(cart.chrSize, 2u * 8192);
    EXPECT_EQ(cart.chrCache.size(), 2u * 32768);
    EXPECT_TRUE(c->ppu.hasChrRom);
    EXPECT_EQ(cart.prg[16384], 2);  // the third 8 KB piece
    // The trainer lands at $7000-$71FF of save RAM; the rest is left alone.
    EXPECT_TRUE(std::all_of(cart.saveRam.begin() + 0x1000, cart.saveRam.begin() + 0x1200,
                            [](uint8_t b) { return b == 0x7E; }));
    EXPECT_EQ(cart.saveRam[0x0FFF], 0);
    EXPECT_EQ(cart.saveRam[0x1200], 0);
}

TEST(CartridgeImage, ChrRamCartridgeHasNoChrOrPatternCache) {
    auto c = NewConsole();
    ASSERT_EQ(LoadCartridgeFromMemory(*c, MakeImage({.prgBanks = 1, .chrBanks = 0})),
              LoadResult::kLoaded);
    EXPECT_EQ(c->cart.chr, nullptr);
    EXPECT_TRUE(c->cart.chrCache.empty());
    EXPECT_FALSE(c->ppu.hasChrRom);
}

TEST(CartridgeImage, UnloadFreesEverythingAndLeavesNoWindowIntoIt) {
    auto c = NewConsole();
    ASSERT_EQ(LoadCartridgeFromMemory(*c, MakeImage({.mapper = 2, .prgBanks = 4, .chrBanks = 1})),
              LoadResult::kLoaded);
    PowerUp(*c, kPowerUp);
    ASSERT_FALSE(c->cart.chrRam.empty());
    UnloadCartridgeImage(*c);
    EXPECT_FALSE(c->cart.loaded());
    EXPECT_EQ(c->cart.chr, nullptr);
    EXPECT_TRUE(c->cart.image.empty());
    EXPECT_TRUE(c->cart.chrCache.empty());
    EXPECT_TRUE(c->cart.chrRam.empty());
    EXPECT_TRUE(c->cart.chrRamPixels.empty());
    EXPECT_EQ(c->board.powerUp, nullptr);
    for (int w = 4; w < 8; ++w) EXPECT_EQ(c->bankTable[w], c->emptyWindow.data());
    for (int p = 0; p < 8; ++p) {
        EXPECT_EQ(c->ppu.pageTable[p], c->emptyWindow.data());
        EXPECT_EQ(c->ppu.patternPixels[p], c->emptyWindow.data());
    }
    // The board's handlers are still installed until the next power-up; a write must not map
    // anything from the freed image.
    c->writeHandlers[0x8000](*c, 0x8000, 3);
    EXPECT_EQ(c->bankTable[4], c->emptyWindow.data());
}

// --- Files and archives ---

class CartridgeFile : public ::testing::Test {
protected:
    TempDir dir;
    std::unique_ptr<Console> c = NewConsole();
    std::vector<uint8_t> image = MakeImage({.mapper = 0, .prgBanks = 2, .chrBanks = 1});

    LoadResult Load(const std::string& name, bool ips = true) {
        return LoadCartridgeImage(*c, dir.Path(name), ips);
    }
};

TEST_F(CartridgeFile, ReadsNesFilesWhateverTheExtensionsCase) {
    for (const char* name : {"game.nes", "GAME.NES", "Game.Nes", "other.bin"}) {
        WriteFile(dir.Path(name), image);
        EXPECT_EQ(Load(name), LoadResult::kLoaded) << name;
        EXPECT_EQ(c->cart.image, image);
    }
}

TEST_F(CartridgeFile, MissingFileFolderAndOversizedFileAreRefused) {
    EXPECT_EQ(Load("absent.nes"), LoadResult::kMissingOrCorrupt);
    std::filesystem::create_directory(dir.Path("folder.nes"));
    EXPECT_EQ(Load("folder.nes"), LoadResult::kMissingOrCorrupt);
    // A sparse file one byte over the limit costs no disk space.
    WriteFile(dir.Path("huge.nes"), image);
    ASSERT_EQ(truncate(dir.Path("huge.nes").c_str(), kMaxImageSize + 1), 0);
    EXPECT_EQ(Load("huge.nes"), LoadResult::kMissingOrCorrupt);
    EXPECT_FALSE(c->cart.loaded());
}

TEST_F(CartridgeFile, ZipTakesFirstImageEntryLongerThan256Bytes) {
    std::vector<uint8_t> small = {'N', 'E', 'S', 0x1A};
    small.resize(256, 0);
    WriteZip(dir.Path("a.zip"), {{"readme.txt", {'h', 'i'}},
                                 {"small.nes", small},
                                 {"game.nes", image},
                                 {"second.nes", MakeImage({.mapper = 3})}});
    EXPECT_EQ(Load("a.zip"), LoadResult::kLoaded);
    EXPECT_EQ(c->cart.image, image);
    EXPECT_EQ(c->cart.mapper(), 0u);

    // Capital extensions select the archive reader too.
    std::filesystem::copy_file(dir.Path("a.zip"), dir.Path("B.ZIP"));
    EXPECT_EQ(Load("B.ZIP"), LoadResult::kLoaded);
    EXPECT_EQ(c->cart.image, image);
}

TEST_F(CartridgeFile, ZipWithoutQualifyingEntryIsRefused) {
    std::vector<uint8_t> small = {'N', 'E', 'S', 0x1A};
    small.resize(256, 0);
    WriteZip(dir.Path("small.zip"), {{"readme.txt", {'h', 'i'}}, {"small.nes", small}});
    WriteZip(dir.Path("empty.zip"), {});
    WriteZip(dir.Path("text.zip"), {{"a.txt", std::vector<uint8_t>(1000, 'x')}});
    WriteFile(dir.Path("fake.zip"), image);  // an image that is not an archive
    for (const char* name : {"small.zip", "empty.zip", "text.zip", "fake.zip", "absent.zip"}) {
        EXPECT_EQ(Load(name), LoadResult::kMissingOrCorrupt) << name;
        EXPECT_FALSE(c->cart.loaded());
    }
}

// Offsets of the one entry's headers in a zip that holds a single entry.
size_t FindSignature(const std::vector<uint8_t>& zip, uint32_t signature) {
    for (size_t i = 0; i + 4 <= zip.size(); ++i) {
        if ((zip[i] | zip[i + 1] << 8 | zip[i + 2] << 16 | uint32_t{zip[i + 3]} << 24) ==
            signature) {
            return i;
        }
    }
    return std::string::npos;
}

void Put32(std::vector<uint8_t>& bytes, size_t at, uint32_t value) {
    for (int i = 0; i < 4; ++i) bytes[at + i] = static_cast<uint8_t>(value >> (8 * i));
}

// Rewrites the uncompressed size in the local and the central header of a one-entry zip.
void ClaimUncompressedSize(std::vector<uint8_t>& zip, uint32_t size) {
    const size_t local = FindSignature(zip, 0x04034b50);
    const size_t central = FindSignature(zip, 0x02014b50);
    ASSERT_NE(local, std::string::npos);
    ASSERT_NE(central, std::string::npos);
    Put32(zip, local + 22, size);
    Put32(zip, central + 24, size);
}

TEST_F(CartridgeFile, ZipEntryWithBadCrcIsRefused) {
    WriteZip(dir.Path("crc.zip"), {{"game.nes", image, /*stored=*/true}});
    std::vector<uint8_t> zip = test::ReadFile(dir.Path("crc.zip"));
    const size_t data = FindSignature(zip, 0x1A53454E);  // "NES" $1A: the stored entry's data
    ASSERT_NE(data, std::string::npos);
    zip[data + 16 + 5000] ^= 0xFF;
    WriteFile(dir.Path("crc.zip"), zip);
    EXPECT_EQ(Load("crc.zip"), LoadResult::kMissingOrCorrupt);
    EXPECT_TRUE(c->cart.image.empty());
}

TEST_F(CartridgeFile, ZipEntryClaimingMoreThanItHoldsIsRefused) {
    WriteZip(dir.Path("one.zip"), {{"game.nes", image}});
    const std::vector<uint8_t> original = test::ReadFile(dir.Path("one.zip"));
    for (uint32_t claimed :
         {static_cast<uint32_t>(image.size()) + 4096, kMaxImageSize + 1, 0xFFFFFFF0u}) {
        std::vector<uint8_t> zip = original;
        ClaimUncompressedSize(zip, claimed);
        WriteFile(dir.Path("lie.zip"), zip);
        EXPECT_EQ(Load("lie.zip"), LoadResult::kMissingOrCorrupt) << claimed;
        EXPECT_TRUE(c->cart.image.empty());
    }
}

// --- IPS patches ---

TEST_F(CartridgeFile, IpsBesideTheImagePatchesItBeforeTheHeaderIsRead) {
    WriteFile(dir.Path("Game.nes"), image);
    // Byte 6 becomes $30: mapper 3. A record past the end grows the image; a run fills.
    const uint32_t end = static_cast<uint32_t>(image.size());
    WriteFile(
        dir.Path("Game.ips"),
        MakeIps({{6, {0x30}}, {end + 2, {0xAA, 0xBB}}, {100, {}, 4, 0x55}, {200, {}, 0, 0x66}}));
    ASSERT_EQ(Load("Game.nes"), LoadResult::kLoaded);
    const std::vector<uint8_t>& patched = c->cart.image;
    EXPECT_EQ(c->cart.mapper(), 3u);
    ASSERT_EQ(patched.size(), end + 4);
    EXPECT_EQ(c->cart.imageSize, end + 4);
    EXPECT_EQ(patched[end], 0);
    EXPECT_EQ(patched[end + 1], 0);
    EXPECT_EQ(patched[end + 2], 0xAA);
    EXPECT_EQ(patched[end + 3], 0xBB);
    EXPECT_EQ(std::vector<uint8_t>(patched.begin() + 99, patched.begin() + 105),
              std::vector<uint8_t>({0, 0x55, 0x55, 0x55, 0x55, 0}));
    EXPECT_EQ(patched[200], image[200]);  // a run of length 0 changes nothing

    // With the option off the patch is not applied.
    ASSERT_EQ(Load("Game.nes", false), LoadResult::kLoaded);
    EXPECT_EQ(c->cart.image, image);
}

TEST_F(CartridgeFile, IpsPatchesAZippedImageByTheArchivesName) {
    WriteZip(dir.Path("Game.zip"), {{"inner.nes", image}});
    WriteFile(dir.Path("Game.ips"), MakeIps({{0x10, {0xC3}}}));
    ASSERT_EQ(Load("Game.zip"), LoadResult::kLoaded);
    EXPECT_EQ(c->cart.image[0x10], 0xC3);
}

TEST_F(CartridgeFile, BrokenPatchesKeepWhatTheyApplied) {
    WriteFile(dir.Path("Game.nes"), image);
    // No end record: the records before the end of the file stay.
    WriteFile(dir.Path("Game.ips"), MakeIps({{0x20, {1, 2}}}, false));
    ASSERT_EQ(Load("Game.nes"), LoadResult::kLoaded);
    EXPECT_EQ(c->cart.image[0x20], 1);
    EXPECT_EQ(c->cart.image[0x21], 2);
    // A truncated record after a good one.
    std::vector<uint8_t> truncated = MakeIps({{0x20, {1, 2}}, {0x30, {9, 9, 9}}}, false);
    truncated.pop_back();
    WriteFile(dir.Path("Game.ips"), truncated);
    ASSERT_EQ(Load("Game.nes"), LoadResult::kLoaded);
    EXPECT_EQ(c->cart.image[0x20], 1);
    // Not an IPS patch at all: skipped silently.
    WriteFile(dir.Path("Game.ips"), {'P', 'A', 'T', 'C', 'X', 0, 0, 6, 0, 1, 0x30});
    ASSERT_EQ(Load("Game.nes"), LoadResult::kLoaded);
    EXPECT_EQ(c->cart.image, image);
}

struct TempPatch {
    std::FILE* f = std::tmpfile();
    explicit TempPatch(const std::vector<uint8_t>& bytes) {
        std::fwrite(bytes.data(), 1, bytes.size(), f);
    }
    ~TempPatch() { std::fclose(f); }
};

TEST(IpsPatch, ReportsTheEndRecordAndCapsGrowth) {
    std::vector<uint8_t> image(64, 0x11);
    {
        TempPatch p(MakeIps({{2, {7}}}));
        EXPECT_TRUE(ApplyIpsPatch(p.f, image));
        EXPECT_EQ(image[2], 7);
    }
    {
        TempPatch p(MakeIps({{3, {8}}}, false));
        EXPECT_FALSE(ApplyIpsPatch(p.f, image));
        EXPECT_EQ(image[3], 8);
    }
    {
        TempPatch p({'N', 'O', 'P', 'E', '!'});
        EXPECT_FALSE(ApplyIpsPatch(p.f, image));
    }
    {
        // Offsets are 24 bits, so a record can end just past 16 MB: refused, image kept.
        TempPatch p(MakeIps({{4, {9}}, {0xFFFFFF, {1, 2}}, {5, {9}}}));
        EXPECT_FALSE(ApplyIpsPatch(p.f, image));
        EXPECT_EQ(image.size(), 64u);
        EXPECT_EQ(image[4], 9);
        EXPECT_EQ(image[5], 0x11);
    }
    {
        TempPatch p(MakeIps({{0xFFFFF0, {}, 0xFFFF, 0x22}}));
        EXPECT_FALSE(ApplyIpsPatch(p.f, image));
        EXPECT_EQ(image.size(), 64u);
    }
    {
        TempPatch p(MakeIps({{kMaxImageSize - 2, {}, 2, 0x33}}));
        EXPECT_TRUE(ApplyIpsPatch(p.f, image));
        EXPECT_EQ(image.size(), kMaxImageSize);
        EXPECT_EQ(image.back(), 0x33);
    }
}

// --- Probing ---

TEST_F(CartridgeFile, ProbeReadsTheHeaderOfNesAndZipFiles) {
    WriteFile(dir.Path("a.NES"), image);
    WriteZip(dir.Path("b.Zip"), {{"x.txt", {'x'}}, {"b.nes", image}});
    std::vector<uint8_t> small = {'N', 'E', 'S', 0x1A};
    small.resize(256, 0);
    WriteZip(dir.Path("small.zip"), {{"s.nes", small}});
    std::vector<uint8_t> noMagic = image;
    noMagic[0] = 'M';
    WriteFile(dir.Path("c.nes"), noMagic);
    WriteFile(dir.Path("d.bin"), image);
    WriteFile(dir.Path("short.nes"), {'N', 'E', 'S', 0x1A, 1});

    ASSERT_EQ(LoadCartridgeImage(*c, dir.Path("b.Zip"), false), LoadResult::kLoaded);
    const uint8_t* loadedPrg = c->cart.prg;

    uint32_t size = 0;
    uint8_t header[16];
    EXPECT_TRUE(ProbeRomFile(dir.Path("a.NES"), size, header));
    EXPECT_EQ(size, image.size());
    EXPECT_EQ(std::memcmp(header, image.data(), 16), 0);
    size = 0;
    EXPECT_TRUE(ProbeRomFile(dir.Path("b.Zip"), size, header));
    EXPECT_EQ(size, image.size());
    EXPECT_EQ(std::memcmp(header, image.data(), 16), 0);
    for (const char* name : {"small.zip", "c.nes", "d.bin", "short.nes", "absent.nes"}) {
        EXPECT_FALSE(ProbeRomFile(dir.Path(name), size, header)) << name;
    }
    // Probing never touches the loaded cartridge.
    EXPECT_EQ(c->cart.prg, loadedPrg);
    EXPECT_EQ(c->cart.image, image);
}

// --- Third-party test ROMs ---

TEST(SharedTestRoms, AllLoadExceptBoardsNotBuiltYet) {
    const std::filesystem::path root = QUIL_SHARED_TESTROMS;
    if (!std::filesystem::is_directory(root)) GTEST_SKIP() << "no shared test ROMs at " << root;
    // Boards that later units add; until then their images are refused as unsupported.
    const std::vector<uint32_t> later = {1,  4,  5,  9,  10, 21, 22, 23,
                                         24, 25, 26, 32, 68, 69, 75, 85};
    int loaded = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(root)) {
        const std::string path = entry.path().string();
        if (!entry.is_regular_file() || entry.path().extension() != ".nes") continue;
        SCOPED_TRACE(path);
        auto c = NewConsole();
        const LoadResult result = LoadCartridgeImage(*c, path, false);
        if (result == LoadResult::kBoardUnsupported) {
            EXPECT_NE(std::find(later.begin(), later.end(), c->cart.mapper()), later.end());
            EXPECT_EQ(SelectBoard(c->cart.mapper()), nullptr);
            continue;
        }
        ASSERT_EQ(result, LoadResult::kLoaded);
        PowerUp(*c, kPowerUp);
        EXPECT_GE(c->cpu.PC, 0x8000u);  // the reset vector points into the cartridge
        ++loaded;
    }
    EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace quil
