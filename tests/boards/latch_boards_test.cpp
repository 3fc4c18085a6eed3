// The latch boards added for the rest of the library and the two multicarts, checked through what
// the CPU reads at $8000-$FFFF and what the pattern pages show on generated images whose banks
// hold their own numbers.
#include "boards/latch_boards.h"

#include <gtest/gtest.h>

#include <vector>

#include "boards/board_test_support.h"
#include "core/bus.h"
#include "core/power_up.h"
#include "ppu/ppu.h"

namespace quil {
namespace {

using test::BoardCase;
using test::C4;
using test::C8;
using test::Chr;
using test::MirroringCase;
using test::P16;
using test::P32;
using test::Prg;
using test::RamBlock;

const Chr kChrRam = test::ChrRam();

TEST(MoreLatchBoards, MapTheirTables) {
    test::RunBoardCases({
        {"CPROM power-up: both halves show the first 4 KB",
         13,
         2,
         0,
         {},
         P16(0, 1),
         Chr{RamBlock(0), RamBlock(1), RamBlock(2), RamBlock(3), RamBlock(0), RamBlock(1),
             RamBlock(2), RamBlock(3)}},
        {"CPROM switches 4 KB at $1000 in 16 KB of CHR RAM",
         13,
         2,
         0,
         {{0x8000, 0xFE}},
         P16(0, 1),
         Chr{RamBlock(0), RamBlock(1), RamBlock(2), RamBlock(3), RamBlock(8), RamBlock(9),
             RamBlock(10), RamBlock(11)}},
        {"JF-17 bit 7 loads PRG", 72, 8, 8, {{0x8000, 0x83}}, P16(3, 7), C8(0)},
        {"JF-17 bit 6 loads CHR", 72, 8, 8, {{0x8000, 0x45}}, P16(0, 7), C8(5)},
        {"JF-17 without the load bits changes nothing",
         72,
         8,
         8,
         {{0x8000, 0x05}},
         P16(0, 7),
         C8(0)},
        {"JF-19 switches $C000", 92, 8, 8, {{0x8000, 0xC2}}, P16(0, 2), C8(2)},
        {"Irem 77: 2 KB of CHR ROM beside CHR RAM",
         77,
         8,
         4,
         {{0x8000, 0x31}},
         P32(1),
         Chr{6, 7, RamBlock(2), RamBlock(3), RamBlock(4), RamBlock(5), RamBlock(6), RamBlock(7)}},
        {"mapper 78 switches PRG and CHR", 78, 8, 8, {{0x8000, 0x25}}, P16(5, 7), C8(2)},
        {"JF-13 at $6000", 86, 8, 8, {{0x6000, 0x21}}, P32(2), C8(1)},
        {"JF-13 CHR bit 2 from bit 6", 86, 8, 8, {{0x6000, 0x43}}, P32(0), C8(7)},
        {"JF-13 leaves $7000 (its sound) alone", 86, 8, 8, {{0x7000, 0x21}}, P32(0), C8(0)},
        {"mapper 87 swaps its two bits", 87, 2, 4, {{0x6000, 1}}, P16(0, 1), C8(2)},
        {"mapper 87 at $7FFF", 87, 2, 4, {{0x7FFF, 2}}, P16(0, 1), C8(1)},
        {"Sunsoft 2 (89)", 89, 8, 16, {{0x8000, 0x9B}}, P16(1, 7), C8(11)},
        {"Sunsoft 2 (93)", 93, 8, 0, {{0x8000, 0x50}}, P16(5, 7), kChrRam},
        {"UN1ROM", 94, 8, 0, {{0x8000, 0x14}}, P16(5, 7), kChrRam},
        {"TAM-S1 power-up: the last bank at $8000", 97, 8, 8, {}, P16(7, 0), C8(0)},
        {"TAM-S1 switches $C000", 97, 8, 8, {{0x8000, 0x43}}, P16(7, 3), C8(0)},
        {"TAM-S1 ignores $C000-$FFFF", 97, 8, 8, {{0xC000, 0x43}}, P16(7, 0), C8(0)},
        {"JF-11", 140, 8, 16, {{0x6000, 0x35}}, P32(3), C8(5)},
        {"mapper 180 switches $C000", 180, 8, 0, {{0x8000, 3}}, P16(0, 3), kChrRam},
        {"Sunsoft 1: the $1000 half always has bit 2 set",
         184,
         2,
         4,
         {{0x6000, 0x13}},
         P16(0, 1),
         C4(3, 5)},
        {"mapper 185 enabled", 185, 2, 1, {{0x8000, 0x13}, {0x8000, 0x01}}, P16(0, 1), C8(0)},
        {"Action 52 16 KB mode, third chip",
         228,
         96,
         64,
         {{0x8000 | 0x1800 | (5 << 6) | 0x22, 1}},
         P16(69, 69),
         C8(9)},
        {"Action 52 32 KB mode, second chip",
         228,
         96,
         64,
         {{0x8000 | 0x0800 | (6 << 6), 0}},
         P16(38, 39),
         C8(0)},
        {"Quattro power-up", 232, 16, 0, {}, P16(0, 3), kChrRam},
        {"Quattro outer block", 232, 16, 0, {{0x8000, 0x10}}, P16(8, 11), kChrRam},
        {"Quattro inner bank", 232, 16, 0, {{0x8000, 0x10}, {0xC000, 1}}, P16(9, 11), kChrRam},
    });
}

TEST(MoreLatchBoards, SetTheirMirroring) {
    test::RunMirroringCases({
        {"JF-16 bit 3 set: upper screen", 78, 0, {{0x8000, 0x08}}, kMirrorSingleUpper},
        {"JF-16 bit 3 clear: lower screen", 78, 1, {{0x8000, 0x00}}, kMirrorSingleLower},
        {"Holy Diver (four-screen bit) powers up horizontal", 78, 8, {}, kMirrorHorizontal},
        {"Holy Diver bit 3 set: vertical", 78, 8, {{0x8000, 0x08}}, kMirrorVertical},
        {"Holy Diver bit 3 clear: horizontal",
         78,
         8,
         {{0x8000, 0x08}, {0x8000, 0}},
         kMirrorHorizontal},
        {"Sunsoft 2 (89) upper screen", 89, 0, {{0x8000, 0x08}}, kMirrorSingleUpper},
        {"TAM-S1 code 1 horizontal", 97, 1, {{0x8000, 0x40}}, kMirrorHorizontal},
        {"TAM-S1 code 2 vertical", 97, 0, {{0x8000, 0x80}}, kMirrorVertical},
        {"TAM-S1 code 3 upper screen", 97, 0, {{0x8000, 0xC0}}, kMirrorSingleUpper},
        {"Irem 77 has four screens", 77, 0, {{0x8000, 0}}, kMirrorFourScreen},
        {"Action 52 A13 set: horizontal", 228, 1, {{0xA000, 0}}, kMirrorHorizontal},
        {"Action 52 A13 clear: vertical", 228, 0, {{0x8000, 0}}, kMirrorVertical},
    });
}

// A submapper names the wiring even when the header's four-screen bit is clear.
TEST(MoreLatchBoards, Mapper78SubmapperPicksTheWiring) {
    for (uint8_t sub : {1, 3}) {
        auto c = test::PowerUpBoard(78, 8, 8);
        c->cart.submapper = sub;
        PowerUp(*c, kReset);
        WriteBus(*c, 0x8000, 0x08);
        EXPECT_EQ(c->ppu.state.mirroringMode, sub == 3 ? kMirrorVertical : kMirrorSingleUpper);
    }
}

// The protection check: with the CHR ROM cut off the picture unit reads all ones; the value
// that enables it depends on the submapper when there is one.
TEST(MoreLatchBoards, Mapper185CutsOffItsChrRom) {
    auto readPattern = [](Console& c) {
        WriteBus(c, 0x2006, 0x00);
        WriteBus(c, 0x2006, 0x10);
        ReadBus(c, 0x2007);  // the read buffer's old byte
        return ReadBus(c, 0x2007);
    };
    auto c = test::PowerUpBoard(185, 2, 1);
    for (uint8_t v : {0x00, 0x13, 0x20}) {
        WriteBus(*c, 0x8000, v);
        EXPECT_EQ(readPattern(*c), 0xFF) << int{v};
        WriteBus(*c, 0x8000, 0x21);
        EXPECT_EQ(readPattern(*c), 0) << int{v};
    }
    c->cart.submapper = 6;  // enabled only by a value whose low bits are 2
    WriteBus(*c, 0x8000, 0x01);
    EXPECT_EQ(readPattern(*c), 0xFF);
    WriteBus(*c, 0x8000, 0x02);
    EXPECT_EQ(readPattern(*c), 0);
}

// The Irem 77 pattern memory beyond the first 2 KB is RAM the game fills.
TEST(MoreLatchBoards, Irem77ChrRamTakesWrites) {
    auto c = test::PowerUpBoard(77, 8, 4);
    WriteBus(*c, 0x2006, 0x08);
    WriteBus(*c, 0x2006, 0x00);
    WriteBus(*c, 0x2007, 0x5A);
    EXPECT_EQ(c->cart.chrRam[0x800], 0x5A);
}

// Mapper 218: the console's nametable RAM is the pattern memory, its halves picked by the line
// the header names; a tile written through $0000-$1FFF is drawn from the same RAM.
TEST(MoreLatchBoards, MagicFloorDrawsPatternsFromNametableRam) {
    struct Case {
        uint8_t flags;
        uint32_t patternHalves[8];  // RAM half behind each 1 KB pattern page
        uint32_t nametableHalves[4];
    } cases[] = {
        {1, {0, 1, 0, 1, 0, 1, 0, 1}, {0, 1, 0, 1}},  // A10: vertical
        {0, {0, 0, 1, 1, 0, 0, 1, 1}, {0, 0, 1, 1}},  // A11: horizontal
        {8, {0, 0, 0, 0, 1, 1, 1, 1}, {0, 0, 0, 0}},  // A12: one screen, lower
        {9, {0, 0, 0, 0, 0, 0, 0, 0}, {1, 1, 1, 1}},  // A13: one screen, upper
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int{k.flags});
        auto c = test::PowerUpBoard(218, 2, 0, k.flags);
        const uint8_t* ram = c->ppu.state.nametableRam.data();
        for (int p = 0; p < 8; ++p)
            EXPECT_EQ(c->ppu.pageTable[p], ram + k.patternHalves[p] * 0x400);
        for (int n = 0; n < 4; ++n) {
            EXPECT_EQ(c->ppu.pageTable[8 + n], ram + k.nametableHalves[n] * 0x400);
        }
    }
    auto c = test::PowerUpBoard(218, 2, 0, 9);
    WriteBus(*c, 0x2006, 0x00);
    WriteBus(*c, 0x2006, 0x20);
    WriteBus(*c, 0x2007, 0x80);  // tile 2, row 0, low plane: leftmost pixel
    EXPECT_EQ(c->ppu.state.nametableRam[0x20], 0x80);
    EXPECT_EQ(c->ppu.patternPixels[0][2 * 64], 1);
}

}  // namespace
}  // namespace quil
