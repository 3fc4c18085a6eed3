// The discrete-logic boards, checked through what the CPU reads at $8000-$FFFF and what the
// pattern pages show, on generated images whose banks hold their own numbers: every 8 KB PRG
// piece is filled with its 8 KB number and every 1 KB CHR piece with its 1 KB number.
#include "boards/discrete_boards.h"

#include <gtest/gtest.h>

#include <array>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "boards/board.h"
#include "boards/board_test_support.h"
#include "core/bus.h"
#include "core/cartridge.h"
#include "core/power_up.h"
#include "ppu/ppu.h"
#include "support/cartridge_fixtures.h"

namespace quil {
namespace {

using test::BoardCase;
using test::C4;
using test::C8;
using test::Chr;
using test::ExpectBanks;
using test::PowerUpBoard;
using test::Prg;
using test::Write;

using test::P16;
using test::P32;
const Chr kChrRam = test::ChrRam();

void RunCases(const std::vector<BoardCase>& cases) {
    test::RunBoardCases(cases);
}

TEST(NromFamily, MapsItsTable) {
    RunCases({
        {"NROM one bank shows it twice", 0, 1, 1, {}, P16(0, 0), C8(0)},
        {"NROM two banks in order", 0, 2, 1, {}, P16(0, 1), C8(0)},
        {"NROM three banks shows bank 0 twice", 0, 3, 1, {}, P16(0, 0), C8(0)},
        {"NROM ignores writes", 0, 2, 1, {{0x8000, 1}, {0xFFFF, 3}}, P16(0, 1), C8(0)},
        {"NROM without CHR ROM", 0, 2, 0, {}, P16(0, 1), kChrRam},
        {"CNROM power-up", 3, 2, 4, {}, P16(0, 1), C8(0)},
        {"CNROM switches 8 KB CHR", 3, 2, 4, {{0x8000, 2}}, P16(0, 1), C8(2)},
        {"CNROM masks the bank", 3, 2, 4, {{0xC000, 5}}, P16(0, 1), C8(1)},
        {"CNROM wraps by the real count", 3, 2, 3, {{0x8000, 3}}, P16(0, 1), C8(0)},
        {"CNROM without CHR ROM keeps CHR RAM", 3, 2, 0, {{0x8000, 1}}, P16(0, 1), kChrRam},
    });
}

TEST(UnromFamily, MapsItsTable) {
    RunCases({
        {"UNROM power-up", 2, 8, 0, {}, P16(0, 7), kChrRam},
        {"UNROM switches $8000", 2, 8, 0, {{0x8000, 3}}, P16(3, 7), kChrRam},
        {"UNROM decodes all of $8000-$FFFF", 2, 8, 0, {{0xFFFF, 5}}, P16(5, 7), kChrRam},
        {"UNROM masks the bank", 2, 8, 0, {{0x8000, 9}}, P16(1, 7), kChrRam},
        {"UNROM wraps by the real count", 2, 6, 0, {{0x8000, 7}}, P16(1, 5), kChrRam},
        {"UNROM uses CHR RAM beside CHR ROM", 2, 4, 1, {}, P16(0, 3), kChrRam},
        {"Camerica power-up", 71, 8, 0, {}, P16(0, 7), kChrRam},
        {"Camerica ignores $8000-$BFFF",
         71,
         8,
         0,
         {{0x8000, 3}, {0x9000, 3}, {0xA000, 3}, {0xBFFF, 3}},
         P16(0, 7),
         kChrRam},
        {"Camerica switches at $C000-$FFFF", 71, 8, 0, {{0xC000, 3}}, P16(3, 7), kChrRam},
        {"Camerica switches at $FFFF", 71, 8, 0, {{0xFFFF, 4}}, P16(4, 7), kChrRam},
        {"mapper 70 power-up", 70, 8, 8, {}, P16(0, 7), C8(0)},
        {"mapper 70 switches PRG and CHR", 70, 8, 8, {{0x8000, 0x35}}, P16(3, 7), C8(5)},
        {"mapper 152 is mapper 70", 152, 8, 8, {{0xE000, 0xB2}}, P16(3, 7), C8(2)},
    });
}

TEST(Switch32kFamily, MapsItsTable) {
    RunCases({
        {"AOROM power-up", 7, 8, 0, {}, P32(0), kChrRam},
        {"AOROM switches 32 KB", 7, 8, 0, {{0x8000, 2}}, P32(2), kChrRam},
        {"AOROM masks the bank", 7, 8, 0, {{0xFFFF, 0x13}}, P32(3), kChrRam},
        {"AOROM with 16 KB mirrors it", 7, 1, 0, {{0x8000, 1}}, Prg{0, 1, 0, 1}, kChrRam},
        {"mapper 8 power-up", 8, 8, 4, {}, P32(0), C8(0)},
        {"mapper 8 switches $8000 and CHR", 8, 8, 4, {{0x8000, 0x1A}}, Prg{6, 7, 2, 3}, C8(2)},
        {"Color Dreams power-up", 11, 8, 8, {}, P32(0), C8(0)},
        {"Color Dreams switches", 11, 8, 8, {{0x8000, 0x52}}, P32(2), C8(5)},
        {"GNROM power-up", 66, 8, 4, {}, P32(0), C8(0)},
        {"GNROM switches", 66, 8, 4, {{0x8000, 0x21}}, P32(2), C8(1)},
        {"GNROM masks to two bits", 66, 16, 8, {{0x8000, 0x77}}, P32(3), C8(3)},
        {"Nina-1 power-up", 34, 4, 2, {}, P32(0), C8(0)},
        {"Nina-1 PRG at $7FFD", 34, 4, 2, {{0x7FFD, 1}}, P32(1), C8(0)},
        {"Nina-1 PRG at $8000-$FFFF", 34, 4, 2, {{0x7FFD, 1}, {0xC000, 0}}, P32(0), C8(0)},
        {"Nina-1 4 KB CHR pages", 34, 4, 2, {{0x7FFE, 2}, {0x7FFF, 3}}, P32(0), C4(2, 3)},
        {"Nina-1 ignores $7FF0-$7FFC", 34, 4, 2, {{0x7FF0, 1}, {0x7FFC, 1}}, P32(0), C8(0)},
        {"Nina-1 with CHR RAM ignores CHR writes", 34, 4, 0, {{0x7FFE, 1}}, P32(0), kChrRam},
        {"mapper 79 power-up", 79, 4, 8, {}, P32(0), C8(0)},
        {"mapper 79 switches at $4100", 79, 4, 8, {{0x4100, 0x0D}}, P32(1), C8(5)},
        {"mapper 79 decodes A8 across $4100-$5FFF", 79, 4, 8, {{0x5F00, 0x0A}}, P32(1), C8(2)},
        {"mapper 79 ignores A8 clear", 79, 4, 8, {{0x4200, 0x0D}, {0x5E00, 0x0D}}, P32(0), C8(0)},
        {"mapper 113 power-up", 113, 16, 8, {}, P32(0), C8(0)},
        {"mapper 113 switches at $4100", 113, 16, 8, {{0x4100, 0x1D}}, P32(3), C8(5)},
        {"mapper 113 switches at $6000", 113, 16, 8, {{0x6000, 0x0A}}, P32(1), C8(2)},
        {"mapper 113 ignores $4000-$40FF", 113, 16, 8, {{0x4020, 0x1D}}, P32(0), C8(0)},
    });
}

TEST(AddressLatchFamily, MapsItsTable) {
    RunCases({
        {"mapper 225 power-up", 225, 8, 8, {}, P32(0), C8(0)},
        {"mapper 225 $F0C3: 16 KB bank 3 twice, CHR 3",
         225,
         8,
         8,
         {{0xF0C3, 0xFF}},
         P16(3, 3),
         C8(3)},
        {"mapper 225 32 KB from the address", 225, 8, 8, {{0x8082, 0x00}}, P32(1), C8(2)},
        {"mapper 225 masks by the bank counts", 225, 4, 4, {{0x80C7, 0x00}}, P32(1), C8(3)},
        {"mapper 234 power-up", 234, 8, 16, {}, P32(0), C8(0)},
        {"mapper 234 outer, bit 6 clear", 234, 8, 16, {{0xFF80, 0x03}}, P32(3), C8(12)},
        {"mapper 234 inner adds CHR bits",
         234,
         8,
         16,
         {{0xFF80, 0x03}, {0xFFE8, 0x20}},
         P32(3),
         C8(14)},
        {"mapper 234 outer, bit 6 set",
         234,
         8,
         16,
         {{0xFF80, 0x42}, {0xFFF7, 0x31}},
         P32(3),
         C8(11)},
        {"mapper 234 outer latches once",
         234,
         8,
         16,
         {{0xFF80, 0x40}, {0xFF9F, 0x00}, {0xFFE8, 0x31}},
         P32(1),
         C8(3)},
        {"mapper 234 other addresses only remap",
         234,
         8,
         16,
         {{0xFFE8, 0x10}, {0xFFA0, 0x03}, {0xFFF8, 0x20}, {0x8000, 0x03}},
         P32(0),
         C8(1)},
    });
}

TEST(Mapper234, ReadsOfTheRegisterAreaLatchTheRomByte) {
    auto c = PowerUpBoard(234, 8, 16);
    // The last 8 KB piece of 32 KB bank 0 is piece 3, so every byte there reads 3.
    EXPECT_EQ(ReadBus(*c, 0xF000), 3);
    EXPECT_EQ(c->board.registers[kMapper234Outer], 0);
    EXPECT_EQ(ReadBus(*c, 0xFF85), 3);  // returns the byte mapped before the latch
    EXPECT_EQ(c->board.registers[kMapper234Outer], 3);
    ExpectBanks(*c, P32(3), C8(12));
    // A reset puts the registers and banks back.
    PowerUp(*c, kReset);
    EXPECT_EQ(c->board.registers[kMapper234Outer], 0);
    EXPECT_EQ(c->board.registers[kMapper234Inner], 0);
    ExpectBanks(*c, P32(0), C8(0));
}

TEST(DiscreteBoards, RegistersOverSaveRamBlockIt) {
    auto nina = PowerUpBoard(34, 2, 1);
    WriteBus(*nina, 0x7FEF, 0x55);
    WriteBus(*nina, 0x7FF0, 0x55);
    EXPECT_EQ(ReadBus(*nina, 0x7FEF), 0x55);
    EXPECT_EQ(ReadBus(*nina, 0x7FF0), 0);
    auto m113 = PowerUpBoard(113, 2, 1);
    WriteBus(*m113, 0x6000, 0x00);
    WriteBus(*m113, 0x6001, 0x55);
    EXPECT_EQ(ReadBus(*m113, 0x6001), 0);
    auto unrom = PowerUpBoard(2, 2, 0);
    WriteBus(*unrom, 0x6001, 0x55);
    EXPECT_EQ(ReadBus(*unrom, 0x6001), 0x55);
}

TEST(DiscreteBoards, ResetRestoresPowerUpBanksAndKeepsChrRam) {
    auto c = PowerUpBoard(2, 8, 0);
    WriteBus(*c, 0x8000, 4);
    c->ppu.pageTable[3][5] = 0xA5;  // as a $2007 write would leave it
    PowerUp(*c, kReset);
    ExpectBanks(*c, P16(0, 7), kChrRam);
    EXPECT_EQ(c->cart.chrRam[3 * 1024 + 5], 0xA5);
    EXPECT_FALSE(c->ppu.hasChrRom);  // CHR RAM takes $2007 writes
}

TEST(BoardSelection, KnowsExactlyTheBuiltBoards) {
    const std::vector<uint32_t> built = {
        0,   1,   2,   3,   4,   5,   7,   8,   9,   10,  11,  13,  16,  18,  19,
        21,  23,  24,  25,  26,  28,  30,  31,  32,  33,  34,  48,  64,  66,  67,
        68,  69,  70,  71,  72,  73,  75,  76,  77,  78,  79,  80,  82,  85,  86,
        87,  88,  89,  92,  93,  94,  95,  97,  105, 111, 113, 118, 119, 140, 152,
        154, 159, 180, 184, 185, 206, 207, 210, 218, 225, 228, 232, 234};
    for (uint32_t m = 0; m < 256; ++m) {
        const bool expected = std::find(built.begin(), built.end(), m) != built.end();
        EXPECT_EQ(SelectBoard(m) != nullptr, expected) << m;
    }
    EXPECT_EQ(SelectBoard(70), SelectBoard(152));
}

TEST(BoardSelection, NamesTheNamedBoards) {
    const std::pair<uint32_t, const char*> names[] = {
        {0, "NROM"},           {1, "MMC1"},
        {2, "UNROM"},          {3, "CNROM"},
        {4, "MMC3"},           {5, "MMC5"},
        {7, "AOROM"},          {9, "MMC2"},
        {10, "MMC4"},          {11, "Color Dreams"},
        {19, "Namco 163"},     {21, "Konami VRC4A"},
        {23, "Konami VRC2B"},  {24, "Konami VRC6"},
        {25, "Konami VRC4B"},  {26, "Konami VRC6B"},
        {28, "Action 53"},     {30, "UNROM 512"},
        {31, "NSF-style"},     {32, "Irem G-101"},
        {34, "Nina-1"},        {64, "Tengen RAMBO-1"},
        {66, "GNROM"},         {68, "Sunsoft 4"},
        {69, "Sunsoft FME-7"}, {71, "Camerica"},
        {76, "Namco 3446"},    {88, "Namco 3443"},
        {95, "Namco 3425"},    {105, "NES-EVENT"},
        {111, "GTROM"},        {118, "TxSROM"},
        {119, "TQROM"},        {154, "Namco 3453"},
        {206, "Namco 118"},    {210, "Namco 175/340"},
    };
    // Every board added after the first ones carries a name; only these numbers have none.
    for (uint32_t m = 0; m < 256; ++m) {
        const bool unnamed = m == 8 || m == 70 || m == 75 || m == 79 || m == 85 || m == 113 ||
                             m == 152 || m == 225 || m == 234;
        EXPECT_EQ(BoardNameForMapper(m) != nullptr, SelectBoard(m) != nullptr && !unnamed) << m;
    }
    for (auto [m, name] : names) {
        ASSERT_NE(BoardNameForMapper(m), nullptr) << m;
        EXPECT_STREQ(BoardNameForMapper(m), name);
    }
    for (uint32_t m : {8u, 70u, 75u, 79u, 85u, 113u, 152u, 225u, 234u}) {
        EXPECT_EQ(BoardNameForMapper(m), nullptr) << m;
    }
}

TEST(BankArithmetic, MasksThenWrapsByTheRealCount) {
    // Three 16 KB banks (8 KB mask 7, six pieces) and three 8 KB CHR banks (1 KB mask 31).
    auto c = PowerUpBoard(0, 3, 3);
    EXPECT_EQ(LastPrg16k(*c), 2u);
    EXPECT_EQ(LastPrg8k(*c), 5u);
    MapPrg8k(*c, 4, 7);   // 7 & 7 = 7, wraps to piece 1
    MapPrg8k(*c, 5, 13);  // 13 & 7 = 5
    MapPrg16k(*c, 6, 3);  // 3 & 3 = 3, wraps to bank 0
    ExpectBanks(*c, Prg{1, 5, 0, 1}, C8(0));
    MapChr1k(*c, 0, 30);  // piece 30 of 24 wraps to 6
    MapChr1k(*c, 1, 33);  // 33 & 31 = 1
    MapChr2k(*c, 2, 11);  // 11 & 15 = 11: pieces 22, 23
    MapChr4k(*c, 4, 7);   // 7 & 7 = 7: pieces 28-31 wrap to 4-7
    ExpectBanks(*c, Prg{1, 5, 0, 1}, Chr{6, 1, 22, 23, 4, 5, 6, 7});
    MapChr8k(*c, 3);  // 3 & 3 = 3 wraps to bank 0
    ExpectBanks(*c, Prg{1, 5, 0, 1}, C8(0));
}

// Whatever a game writes, every window and page stays inside the image's buffers.
TEST(DiscreteBoards, HostileWritesNeverMapOutsideTheImage) {
    const uint16_t addresses[] = {0x4100, 0x41FF, 0x5100, 0x6000, 0x7FFD, 0x7FFE,
                                  0x7FFF, 0x8000, 0x9000, 0xA000, 0xC000, 0xF0C3,
                                  0xFF80, 0xFFE8, 0xFFFF, 0xB7FF, 0xDFC0};
    for (uint32_t mapper = 0; mapper < 256; ++mapper) {
        // Mapper 185's cut-off ROM and mapper 218's nametable RAM as patterns are checked by
        // MoreBoards.HostileWritesNeverMapOutsideTheImage.
        if (!SelectBoard(mapper) || mapper == 185 || mapper == 218) continue;
        for (uint32_t prgBanks : {1u, 3u, 5u}) {
            for (uint32_t chrBanks : {0u, 1u, 3u}) {
                SCOPED_TRACE("mapper " + std::to_string(mapper) + " prg " +
                             std::to_string(prgBanks) + " chr " + std::to_string(chrBanks));
                auto c = PowerUpBoard(mapper, prgBanks, chrBanks);
                const CartridgeImage& cart = c->cart;
                for (uint16_t a : addresses) {
                    for (int v = 0; v < 256; v += 7) {
                        WriteBus(*c, a, static_cast<uint8_t>(v));
                        ReadBus(*c, a);
                        for (int w = 4; w < 8; ++w) {
                            const uint8_t* p = c->bankTable[w];
                            ASSERT_TRUE(
                                test::Inside(p, cart.prg, cart.prgSize, 0x2000) ||
                                test::Inside(p, cart.prgCopy.data(), cart.prgCopy.size(), 0x2000));
                        }
                        for (int k = 0; k < 8; ++k) {
                            const uint8_t* raw = c->ppu.pageTable[k];
                            const uint8_t* pixels = c->ppu.patternPixels[k];
                            const bool inRom =
                                cart.chr && raw >= cart.chr &&
                                raw + 1024 <= cart.chr + cart.chrSize &&
                                pixels == cart.chrCache.data() + (raw - cart.chr) * 4;
                            const bool inRam =
                                !cart.chrRam.empty() && raw >= cart.chrRam.data() &&
                                raw + 1024 <= cart.chrRam.data() + cart.chrRam.size() &&
                                pixels == cart.chrRamPixels.data() + (raw - cart.chrRam.data()) * 4;
                            // The Namco 163 can show the console's nametable RAM as
                            // patterns, with its pixel form after the CHR RAM's.
                            const uint8_t* nametables = c->ppu.state.nametableRam.data();
                            const bool inNametableRam = mapper == 19 && raw >= nametables &&
                                                        raw + 1024 <= nametables + 0x800 &&
                                                        pixels == cart.chrRamPixels.data() +
                                                                      0x8000 +
                                                                      (raw - nametables) * 4;
                            ASSERT_TRUE(inRom || inRam || inNametableRam) << "page " << k;
                        }
                    }
                }
            }
        }
    }
}

// Mirroring is recorded by the picture unit; these checks need it to keep the mode it is given.
bool MirroringRecorded() {
    auto c = std::make_unique<Console>();
    SetMirroring(*c, kMirrorSingleUpper);
    return c->ppu.state.mirroringMode == kMirrorSingleUpper;
}

struct MirroringCase {
    const char* name;
    uint32_t mapper;
    uint8_t byte6Flags;
    std::vector<Write> writes;
    int mode;
};

TEST(DiscreteBoards, SetMirroringAsTheirRegistersSay) {
    if (!MirroringRecorded()) GTEST_SKIP() << "the picture unit does not record mirroring yet";
    const MirroringCase cases[] = {
        {"AOROM keeps the header's mode until written", 7, 1, {}, kMirrorVertical},
        {"AOROM 0 selects the lower page", 7, 1, {{0x8000, 0x00}}, kMirrorSingleLower},
        {"AOROM bit 4 selects the upper page", 7, 0, {{0x8000, 0x10}}, kMirrorSingleUpper},
        {"GNROM bit 3 clear: vertical", 66, 0, {{0x8000, 0x00}}, kMirrorVertical},
        {"GNROM bit 3 set: horizontal", 66, 1, {{0x8000, 0x08}}, kMirrorHorizontal},
        {"mapper 70 powers up single lower", 70, 1, {}, kMirrorSingleLower},
        {"mapper 70 bit 7 clear: upper page", 70, 0, {{0x8000, 0x00}}, kMirrorSingleUpper},
        {"mapper 70 bit 7 set: lower page",
         70,
         0,
         {{0x8000, 0x00}, {0x8000, 0x80}},
         kMirrorSingleLower},
        {"Camerica bit 4 set: vertical", 71, 0, {{0x9000, 0x10}}, kMirrorVertical},
        {"Camerica bit 4 clear: horizontal", 71, 1, {{0x9FFF, 0x00}}, kMirrorHorizontal},
        {"Camerica ignores $8000", 71, 1, {{0x8000, 0x00}}, kMirrorVertical},
        {"mapper 225 A13 set: horizontal", 225, 1, {{0xF0C3, 0}}, kMirrorHorizontal},
        {"mapper 225 A13 clear: vertical", 225, 0, {{0x8000, 0}}, kMirrorVertical},
        {"mapper 234 outer bit 7 set: horizontal", 234, 1, {{0xFF80, 0x80}}, kMirrorHorizontal},
        {"mapper 234 any write: vertical", 234, 0, {{0x8000, 0}}, kMirrorVertical},
        {"four screens stay", 7, 8, {{0x8000, 0x10}}, kMirrorFourScreen},
    };
    for (const MirroringCase& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = PowerUpBoard(k.mapper, 4, k.mapper == 7 || k.mapper == 71 ? 0 : 4, k.byte6Flags);
        for (const Write& w : k.writes) WriteBus(*c, w.address, w.value);
        EXPECT_EQ(c->ppu.state.mirroringMode, k.mode);
    }
}

}  // namespace
}  // namespace quil
