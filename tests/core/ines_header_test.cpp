// The cartridge header: iNES 1.0 files (with junk in the upper bytes) keep their rules, NES 2.0
// files are read field by field, and a NES 2.0 mark on a file too short for what it declares
// falls back to iNES 1.0.
#include "core/ines_header.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>

#include "boards/board.h"
#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/power_up.h"
#include "support/cartridge_fixtures.h"

namespace quil {
namespace {

using Header = std::array<uint8_t, 16>;

Header Make(std::initializer_list<std::pair<int, uint8_t>> bytes) {
    Header h = {'N', 'E', 'S', 0x1A};
    for (auto [index, value] : bytes) h[index] = value;
    return h;
}

constexpr uint64_t kHuge = 64u << 20;

TEST(InesHeader, DecodesEachField) {
    struct Case {
        const char* name;
        Header header;
        uint64_t fileSize;
        bool nes2;
        uint32_t mapper;
        uint8_t submapper;
        uint64_t prgSize, chrSize;
        uint32_t prgRam, chrRam;
        bool pal;
    };
    const Case cases[] = {
        {"iNES 1.0", Make({{4, 2}, {5, 1}, {6, 0x41}, {7, 0x10}}), kHuge, false, 0x14, 0, 0x8000,
         0x2000, 0, 0, false},
        {"iNES 1.0 with a ripper's signature in bytes 7-15",
         Make({{4, 2}, {6, 0x40}, {7, 'D'}, {8, 'i'}, {9, 's'}, {10, 'k'}, {12, 1}}), kHuge, false,
         4, 0, 0x8000, 0, 0, 0, false},
        {"iNES 1.0 ignores bytes 8-15", Make({{4, 1}, {8, 0xFF}, {9, 0xFF}, {10, 0x77}}), kHuge,
         false, 0, 0, 0x4000, 0, 0, 0, false},
        {"NES 2.0 mapper bits 8-11 and submapper", Make({{4, 2}, {6, 0x50}, {7, 0x48}, {8, 0x31}}),
         kHuge, true, 0x145, 3, 0x8000, 0, 0, 0, false},
        {"NES 2.0 bank counts with byte 9", Make({{4, 0x00}, {5, 0x02}, {7, 0x08}, {9, 0x11}}),
         kHuge, true, 0, 0, 256 * 0x4000, 258 * 0x2000, 0, 0, false},
        {"NES 2.0 PRG in exponent form: 2^15 x 3", Make({{4, (15 << 2) | 1}, {7, 0x08}, {9, 0x0F}}),
         kHuge, true, 0, 0, 3 * 0x8000, 0, 0, 0, false},
        {"NES 2.0 CHR in exponent form: 2^13 x 1",
         Make({{4, 1}, {5, 13 << 2}, {7, 0x08}, {9, 0xF0}}), kHuge, true, 0, 0, 0x4000, 0x2000, 0,
         0, false},
        {"NES 2.0 PRG RAM 8 KB and battery RAM 32 KB", Make({{4, 1}, {7, 0x08}, {10, 0x97}}), kHuge,
         true, 0, 0, 0x4000, 0, 0x2000 + 0x8000, 0, false},
        {"NES 2.0 CHR RAM 32 KB", Make({{4, 1}, {7, 0x08}, {11, 0x09}}), kHuge, true, 0, 0, 0x4000,
         0, 0, 0x8000, false},
        {"NES 2.0 PAL timing", Make({{4, 1}, {7, 0x08}, {12, 1}}), kHuge, true, 0, 0, 0x4000, 0, 0,
         0, true},
        {"NES 2.0 Dendy timing runs as PAL", Make({{4, 1}, {7, 0x08}, {12, 3}}), kHuge, true, 0, 0,
         0x4000, 0, 0, 0, true},
        {"NES 2.0 multi-region timing", Make({{4, 1}, {7, 0x08}, {12, 2}}), kHuge, true, 0, 0,
         0x4000, 0, 0, 0, false},
        {"NES 2.0 exactly as long as declared", Make({{4, 2}, {5, 1}, {7, 0x08}}),
         16 + 0x8000 + 0x2000, true, 0, 0, 0x8000, 0x2000, 0, 0, false},
        {"NES 2.0 claiming more than the file holds reads as iNES 1.0",
         Make({{4, 2}, {5, 1}, {6, 0x20}, {7, 0x18}, {9, 0x10}}), 16 + 0x8000 + 0x2000, false, 2, 0,
         0x8000, 0x2000, 0, 0, false},
        {"NES 2.0 exponent beyond any file reads as iNES 1.0",
         Make({{4, 0xFF}, {7, 0x08}, {9, 0x0F}}), kHuge, false, 0, 0, 0xFF * 0x4000, 0, 0, 0,
         false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const InesHeader h = DecodeInesHeader(k.header.data(), k.fileSize);
        EXPECT_EQ(h.nes2, k.nes2);
        EXPECT_EQ(h.mapper, k.mapper);
        EXPECT_EQ(h.submapper, k.submapper);
        EXPECT_EQ(h.prgSize, k.prgSize);
        EXPECT_EQ(h.chrSize, k.chrSize);
        EXPECT_EQ(h.totalPrgRam(), k.prgRam);
        EXPECT_EQ(h.chrRamSize, k.chrRam);
        EXPECT_EQ(h.wantsPal(), k.pal);
    }
}

// Every board of an iNES 1.0 file is the same board in its NES 2.0 twin.
TEST(InesHeader, Nes2TwinsLoadAsTheSameBoard) {
    const uint32_t mappers[] = {0,  1,  2,  3,  4,  5,  7,  8,  9,  10, 11, 21,  23,  24,  25,
                                26, 32, 34, 66, 68, 69, 70, 71, 75, 79, 85, 113, 152, 225, 234};
    for (uint32_t mapper : mappers) {
        SCOPED_TRACE(mapper);
        for (uint32_t chrBanks : {0u, 1u, 2u}) {
            auto ines = std::make_unique<Console>();
            auto nes2 = std::make_unique<Console>();
            const test::ImageSpec spec = {.mapper = mapper, .prgBanks = 8, .chrBanks = chrBanks};
            test::ImageSpec twin = spec;
            twin.nes2 = true;
            ASSERT_EQ(LoadCartridgeFromMemory(*ines, test::MakeImage(spec)), LoadResult::kLoaded);
            ASSERT_EQ(LoadCartridgeFromMemory(*nes2, test::MakeImage(twin)), LoadResult::kLoaded);
            EXPECT_TRUE(nes2->cart.nes2);
            EXPECT_EQ(nes2->board.powerUp, ines->board.powerUp);
            EXPECT_EQ(nes2->cart.flags, ines->cart.flags);
            EXPECT_EQ(nes2->cart.prgBanks, ines->cart.prgBanks);
            EXPECT_EQ(nes2->cart.chrBanks, ines->cart.chrBanks);
        }
    }
}

TEST(InesHeader, Nes2SizesReachTheCartridge) {
    auto c = std::make_unique<Console>();
    // 24 KB of PRG in exponent form (2^13 x 3) and 8 KB of CHR.
    std::vector<uint8_t> image = test::MakeImage({.mapper = 4, .prgBanks = 2, .chrBanks = 1});
    image.erase(image.begin() + 16 + 0x6000, image.begin() + 16 + 0x8000);
    image[4] = (13 << 2) | 1;
    image[7] |= 0x08;
    image[9] = 0x0F;
    image[8] = 0x10;  // submapper 1
    ASSERT_EQ(LoadCartridgeFromMemory(*c, image), LoadResult::kLoaded);
    EXPECT_EQ(c->cart.prgSize, 0x6000u);
    EXPECT_EQ(c->cart.prgBanks, 2u);
    EXPECT_EQ(c->cart.submapper, 1);
    EXPECT_EQ(c->cart.chr[0], 0);  // CHR follows the 24 KB of PRG
    // One byte short of the declared CHR: not NES 2.0 then, and read as iNES 1.0 byte 4 ($35)
    // declares 53 banks of 16 KB, far more than the file holds: refused.
    image.pop_back();
    EXPECT_EQ(LoadCartridgeFromMemory(*c, image), LoadResult::kMissingOrCorrupt);
}

// Odd NES 2.0 sizes load safely or are refused: PRG that is not whole 8 KB pieces is refused,
// CHR smaller than a 1 KB page maps nothing, and the console runs a frame either way.
TEST(InesHeader, OddNes2SizesAreSafe) {
    struct Case {
        const char* name;
        uint8_t byte4, byte5, byte9;
        size_t payload;  // bytes after the header
        LoadResult result;
    };
    const Case cases[] = {
        {"PRG of 2^12 bytes", 12 << 2, 0, 0x0F, 0x1000, LoadResult::kMissingOrCorrupt},
        {"PRG of 3 x 2^12 bytes", (12 << 2) | 1, 0, 0x0F, 0x3000, LoadResult::kMissingOrCorrupt},
        {"CHR of one byte", 1, 0, 0xF0, 0x4001, LoadResult::kLoaded},
        {"CHR of 2.5 KB", 1, (9 << 2) | 2, 0xF0, 0x4000 + 0xA00, LoadResult::kLoaded},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        std::vector<uint8_t> image = {'N', 'E',     'S', 0x1A, k.byte4, k.byte5, 0x40, 0x08,
                                      0,   k.byte9, 0,   0,    0,       0,       0,    0};
        image.resize(16 + k.payload, 0xEA);
        auto c = std::make_unique<Console>();
        ASSERT_EQ(LoadCartridgeFromMemory(*c, image), k.result);
        if (k.result != LoadResult::kLoaded) continue;
        EXPECT_EQ(c->cart.chrSize % 1024, 0u);
        PowerUp(*c, kPowerUp);
        FrameLoop loop;
        PrepareFrameLoop(*c, loop);
        RunFrame(*c, loop);
    }
}

}  // namespace
}  // namespace quil
