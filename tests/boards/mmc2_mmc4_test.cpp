// MMC2 and MMC4: banks checked through what the CPU reads and what the pattern pages show, on
// generated images whose every 8 KB PRG piece holds its own 8 KB number and every 1 KB CHR piece
// its own 1 KB number; the CHR latches checked end to end by rendering lines with tiles $FD,
// $FE and $FF and reading back which CHR bank each tile was drawn from.
#include "boards/mmc2_mmc4.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "boards/board.h"
#include "boards/board_test_support.h"
#include "core/bus.h"
#include "core/cartridge.h"
#include "core/power_up.h"
#include "ppu/ppu.h"
#include "support/cartridge_fixtures.h"
#include "support/ppu_harness.h"

namespace quil {
namespace {

using test::BoardCase;
using test::C4;
using test::Chr;
using test::ExpectBanks;
using test::P16;
using test::PowerUpBoard;
using test::Prg;
const Chr kChrRam = test::ChrRam();

constexpr uint32_t kMmc2 = 9;
constexpr uint32_t kMmc4 = 10;

TEST(LatchBoards, MapTheirBanks) {
    const std::vector<BoardCase> cases = {
        {"MMC2 power-up: bank 0, then the last three", kMmc2, 8, 4, {}, {0, 13, 14, 15}, C4(0, 1)},
        {"MMC2 $A000 switches 8 KB at $8000",
         kMmc2,
         8,
         4,
         {{0xA000, 5}},
         {5, 13, 14, 15},
         C4(0, 1)},
        {"MMC2 decodes all of $AXXX", kMmc2, 8, 4, {{0xAFFF, 6}}, {6, 13, 14, 15}, C4(0, 1)},
        {"MMC2 masks the PRG bank", kMmc2, 8, 4, {{0xA000, 0x17}}, {7, 13, 14, 15}, C4(0, 1)},
        {"MMC2 with 48 KB wraps by the real count",
         kMmc2,
         3,
         4,
         {{0xA000, 7}},
         {1, 3, 4, 5},
         C4(0, 1)},
        {"MMC2 with 16 KB", kMmc2, 1, 4, {}, {0, 1, 0, 1}, C4(0, 1)},
        {"MMC2 ignores $8000-$9FFF",
         kMmc2,
         8,
         4,
         {{0x8000, 5}, {0x9FFF, 5}},
         {0, 13, 14, 15},
         C4(0, 1)},
        {"a write to the $FD registers shows the $FE registers their latches select",
         kMmc2,
         8,
         4,
         {{0xB000, 2}, {0xD000, 3}},
         {0, 13, 14, 15},
         C4(0, 0)},
        {"the $FE registers show at once",
         kMmc2,
         8,
         4,
         {{0xC000, 5}, {0xE000, 7}},
         {0, 13, 14, 15},
         C4(5, 7)},
        {"4 KB CHR banks are masked", kMmc2, 8, 4, {{0xC000, 9}}, {0, 13, 14, 15}, C4(1, 1)},
        {"4 KB CHR banks wrap by the real count",
         kMmc2,
         8,
         3,
         {{0xE000, 7}},
         {0, 13, 14, 15},
         C4(0, 1)},
        {"MMC4 power-up: 16 KB bank 0 and the last", kMmc4, 8, 4, {}, P16(0, 7), C4(0, 1)},
        {"MMC4 $A000 switches 16 KB at $8000", kMmc4, 8, 4, {{0xA000, 3}}, P16(3, 7), C4(0, 1)},
        {"MMC4 masks the PRG bank", kMmc4, 8, 4, {{0xAFFF, 0x0B}}, P16(3, 7), C4(0, 1)},
        {"MMC4 CHR registers",
         kMmc4,
         8,
         4,
         {{0xB000, 4}, {0xC000, 5}, {0xE000, 6}},
         P16(0, 7),
         C4(5, 6)},
        {"MMC2 without CHR ROM keeps CHR RAM",
         kMmc2,
         8,
         0,
         {{0xC000, 1}, {0xE000, 1}},
         {0, 13, 14, 15},
         kChrRam},
        {"MMC4 without CHR ROM keeps CHR RAM", kMmc4, 8, 0, {{0xC000, 1}}, P16(0, 7), kChrRam},
    };
    test::RunBoardCases(cases);
}

TEST(LatchBoards, MirroringFromF000) {
    for (uint32_t mapper : {kMmc2, kMmc4}) {
        SCOPED_TRACE(mapper);
        auto c = PowerUpBoard(mapper, 8, 4);
        uint8_t* ram = c->ppu.state.nametableRam.data();
        EXPECT_EQ(c->ppu.pageTable[9], ram) << "header: horizontal until $F000 is written";
        WriteBus(*c, 0xF000, 0);
        EXPECT_EQ(c->ppu.pageTable[9], ram + 0x400) << "bit 0 clear: vertical";
        WriteBus(*c, 0xFFFF, 1);
        EXPECT_EQ(c->ppu.pageTable[9], ram) << "bit 0 set: horizontal";
        EXPECT_EQ(c->ppu.pageTable[10], ram + 0x400);

        auto four = PowerUpBoard(mapper, 8, 4, 0x08);
        WriteBus(*four, 0xF000, 1);
        EXPECT_EQ(four->ppu.state.mirroringMode, kMirrorFourScreen);
    }
}

TEST(LatchBoards, RegisterBlockLayoutAndReset) {
    for (uint32_t mapper : {kMmc2, kMmc4}) {
        SCOPED_TRACE(mapper);
        auto c = PowerUpBoard(mapper, 8, 4);
        const uint8_t* r = c->board.registers.data();
        EXPECT_EQ(std::vector<uint8_t>(r, r + 6), (std::vector<uint8_t>{0xFE, 0xFE, 0, 0, 0, 0}));
        WriteBus(*c, 0xB000, 1);
        WriteBus(*c, 0xC000, 2);
        WriteBus(*c, 0xD000, 3);
        WriteBus(*c, 0xE000, 4);
        c->ppu.state.chrLatchHook(*c, 0x0FD3);
        EXPECT_EQ(std::vector<uint8_t>(r, r + 6), (std::vector<uint8_t>{0xFD, 0xFE, 1, 2, 3, 4}));
        ExpectBanks(*c, mapper == kMmc2 ? Prg{0, 13, 14, 15} : P16(0, 7), C4(1, 4));

        PowerUp(*c, kReset);
        EXPECT_EQ(std::vector<uint8_t>(r, r + 6), (std::vector<uint8_t>{0xFE, 0xFE, 0, 0, 0, 0}));
        ExpectBanks(*c, mapper == kMmc2 ? Prg{0, 13, 14, 15} : P16(0, 7), C4(0, 1));
        EXPECT_NE(c->ppu.state.chrLatchHook, nullptr) << "installed again after the reset";
    }
}

// The 1 KB CHR piece a drawn tile came from: the generated pieces hold their own number in
// both bit planes, so pixel column k is opaque exactly where bit 7 - k of the number is set.
int PieceAt(Console& c, uint32_t line, uint32_t x) {
    int n = 0;
    for (int k = 0; k < 8; ++k) {
        if (c.ppu.frameBuffer[line][x + k] & 3) n |= 0x80 >> k;
    }
    return n;
}

std::vector<int> PiecesOfLine(Console& c, uint32_t line, int tiles) {
    std::vector<int> pieces;
    for (int t = 0; t < tiles; ++t) pieces.push_back(PieceAt(c, line, t * 8));
    return pieces;
}

// 4 KB banks 2 ($FD) and 5 ($FE) for half $0000, 6 ($FD) and 7 ($FE) for half $1000. In the
// pieces below, tile $01 of 4 KB bank b is piece 4b and tiles $FD-$FF are piece 4b + 3.
void SetLatchBanks(Console& c) {
    WriteBus(c, 0xB000, 2);
    WriteBus(c, 0xC000, 5);
    WriteBus(c, 0xD000, 6);
    WriteBus(c, 0xE000, 7);
}

TEST(LatchBoards, BackgroundTilesFlipTheLatchForTheTilesAfterThem) {
    for (uint32_t mapper : {kMmc2, kMmc4}) {
        SCOPED_TRACE(mapper);
        auto owner = PowerUpBoard(mapper, 8, 4);
        Console& c = *owner;
        SetLatchBanks(c);
        test::WriteVideo(c, 0x2000, {0x01, 0xFD, 0x01, 0xFE, 0x01, 0xFF, 0x01, 0xFD, 0xFD, 0x01});
        test::WriteVideo(c, 0x2020, {0xFD});  // the tile after the line's last one
        test::SetScroll(c, 0x00, 0, 0);
        test::Write(c, 0x2001, 0x0A);
        test::StartFrame(c);

        test::RenderLine(c, 0);
        // $FD and $FE are drawn from the bank before their switch; $FF switches nothing.
        EXPECT_EQ(PiecesOfLine(c, 0, 11),
                  (std::vector<int>{20, 23, 8, 11, 20, 23, 20, 23, 11, 8, 8}));
        EXPECT_EQ(c.board.registers[kLatchBoardLatch0], 0xFD)
            << "the tile after the line (row 1's first) flipped the latch";
        EXPECT_EQ(c.ppu.pageTable[0], c.cart.chr + 8 * 1024);

        test::RenderLine(c, 1);
        EXPECT_EQ(PiecesOfLine(c, 1, 11),
                  (std::vector<int>{8, 11, 8, 11, 20, 23, 20, 23, 11, 8, 8}));
    }
}

TEST(LatchBoards, SpriteTilesFlipTheLatchOfTheirHalf) {
    for (uint32_t mapper : {kMmc2, kMmc4}) {
        SCOPED_TRACE(mapper);
        auto owner = PowerUpBoard(mapper, 8, 4);
        Console& c = *owner;
        SetLatchBanks(c);
        test::HideSprites(c);
        test::SetSprite(c, 0, 9, 0xFD, 0x00, 0);   // $1FD0: flips latch 1 to $FD
        test::SetSprite(c, 1, 9, 0x01, 0x00, 16);  // drawn after the flip
        test::SetSprite(c, 2, 9, 0xFF, 0x00, 32);  // $1FF0: no flip
        test::SetScroll(c, 0x08, 0, 0);            // sprites from $1000, background from $0000
        test::Write(c, 0x2001, 0x14);              // sprites only
        test::StartFrame(c);
        test::RenderLine(c, 10);
        EXPECT_EQ(PieceAt(c, 10, 0), 31) << "the flipping tile comes from bank 7";
        EXPECT_EQ(PieceAt(c, 10, 16), 24) << "later sprites from bank 6";
        EXPECT_EQ(PieceAt(c, 10, 32), 27);
        EXPECT_EQ(c.board.registers[kLatchBoardLatch1], 0xFD);
        EXPECT_EQ(c.board.registers[kLatchBoardLatch0], 0xFE) << "the other half is untouched";
        EXPECT_EQ(c.ppu.pageTable[0], c.cart.chr + 20 * 1024);
    }
}

TEST(LatchBoards, WithoutChrRomTheLatchesMapNothing) {
    auto owner = PowerUpBoard(kMmc2, 8, 0);
    Console& c = *owner;
    SetLatchBanks(c);
    test::WriteVideo(c, 0x2000, {0xFD, 0xFE, 0xFD});
    test::SetScroll(c, 0x00, 0, 0);
    test::Write(c, 0x2001, 0x0A);
    test::StartFrame(c);
    test::RenderLine(c, 0);
    ExpectBanks(c, {0, 13, 14, 15}, kChrRam);
}

}  // namespace
}  // namespace quil
