// Action 53, UNROM 512 and GTROM: their banking over 32 KB of CHR RAM, GTROM's nametables in
// that RAM, and the PRG flash that UNROM 512 and GTROM rewrite to save, kept in the battery file.
#include "boards/homebrew_boards.h"

#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "boards/board_test_support.h"
#include "core/battery_ram.h"
#include "core/bus.h"
#include "core/cartridge.h"
#include "core/power_up.h"
#include "ppu/ppu.h"
#include "support/cartridge_fixtures.h"

namespace quil {
namespace {

using test::C8;
using test::P16;
using test::P32;

constexpr uint8_t kBattery = 2;  // header byte 6 bit 1

TEST(HomebrewBoards, MapTheirTables) {
    test::RunBoardCases({
        {"Action 53 power-up: the last 32 KB", 28, 32, 0, {}, P16(30, 31), test::ChrRam(0)},
        {"Action 53 outer bank in 32 KB mode",
         28,
         32,
         0,
         {{0x5000, 0x81}, {0x8000, 1}},
         P16(2, 3),
         test::ChrRam(0)},
        {"Action 53 256 KB game, $C000 fixed to its last bank",
         28,
         32,
         0,
         {{0x5000, 0x81}, {0x8000, 1}, {0x5000, 0x80}, {0x8000, 0x3C}, {0x5000, 0x01}, {0x8000, 5}},
         P16(5, 15),
         test::ChrRam(0)},
        {"Action 53 64 KB game, $8000 fixed to its first bank",
         28,
         32,
         0,
         {{0x5000, 0x81}, {0x8000, 3}, {0x5000, 0x80}, {0x8000, 0x18}, {0x5000, 0x01}, {0x8000, 3}},
         P16(4, 7),
         test::ChrRam(0)},
        {"Action 53 CHR RAM bank",
         28,
         32,
         0,
         {{0x5000, 0x00}, {0x8000, 2}},
         P16(30, 31),
         test::ChrRam(2)},
        {"UNROM 512 switches PRG and CHR RAM",
         30,
         32,
         0,
         {{0xC000, 0x45}},
         P16(5, 31),
         test::ChrRam(2)},
        {"UNROM 512 without flash decodes $8000 too",
         30,
         32,
         0,
         {{0x8000, 0x03}},
         P16(3, 31),
         test::ChrRam(0)},
        {"UNROM 512 with CHR ROM", 30, 8, 4, {{0xC000, 0x61}}, P16(1, 7), C8(3)},
        {"GTROM power-up", 111, 32, 0, {}, P32(0), test::ChrRam(0)},
        {"GTROM at $5000", 111, 32, 0, {{0x5000, 0x13}}, P32(3), test::ChrRam(1)},
        {"GTROM at $7000", 111, 32, 0, {{0x7FFF, 0x05}}, P32(5), test::ChrRam(0)},
    });
}

TEST(HomebrewBoards, SetTheirMirroring) {
    test::RunMirroringCases({
        {"Action 53 power-up: one screen", 28, 0, {}, kMirrorSingleLower},
        {"Action 53 mode 2: vertical", 28, 0, {{0x5000, 0x80}, {0x8000, 2}}, kMirrorVertical},
        {"Action 53 mode 3: horizontal", 28, 0, {{0x5000, 0x80}, {0x8000, 3}}, kMirrorHorizontal},
        {"Action 53 bit 4 of the inner bank picks the screen",
         28,
         0,
         {{0x5000, 0x01}, {0x8000, 0x10}},
         kMirrorSingleUpper},
        {"UNROM 512 fixed vertical ignores bit 7", 30, 1, {{0xC000, 0x80}}, kMirrorVertical},
        {"UNROM 512 one screen: bit 7 upper", 30, 8, {{0xC000, 0x80}}, kMirrorSingleUpper},
        {"UNROM 512 one screen: bit 7 clear lower", 30, 8, {{0xC000, 0x00}}, kMirrorSingleLower},
        {"UNROM 512 four screens", 30, 9, {{0xC000, 0x80}}, kMirrorFourScreen},
    });
}

// GTROM keeps its four nametables in the upper 16 KB of its CHR RAM, 8 KB per bank.
TEST(HomebrewBoards, GtromNametablesLiveInChrRam) {
    auto c = test::PowerUpBoard(111, 32, 0);
    uint8_t* ram = c->cart.chrRam.data();
    ASSERT_EQ(c->cart.chrRam.size(), 0x8000u);
    for (int bank : {0, 1}) {
        WriteBus(*c, 0x5000, static_cast<uint8_t>(bank << 5));
        for (int k = 0; k < 4; ++k) {
            EXPECT_EQ(c->ppu.pageTable[8 + k], ram + 0x4000 + bank * 0x2000 + k * 0x400);
        }
        // A byte written through $2007 lands there.
        WriteBus(*c, 0x2006, 0x2C);
        WriteBus(*c, 0x2006, 0x05);
        WriteBus(*c, 0x2007, static_cast<uint8_t>(0x40 + bank));
        EXPECT_EQ(ram[0x4000 + bank * 0x2000 + 0xC05], 0x40 + bank);
    }
}

// The flash command sequences, addressed through the bank register as the games do.
struct Flash {
    Console& c;
    bool gtrom;
    void At(uint32_t address, uint8_t v) {
        if (gtrom) {
            WriteBus(c, 0x5000, static_cast<uint8_t>(address >> 15));
            WriteBus(c, static_cast<uint16_t>(0x8000 | (address & 0x7FFF)), v);
        } else {
            WriteBus(c, 0xC000, static_cast<uint8_t>(address >> 14));
            WriteBus(c, static_cast<uint16_t>(0x8000 | (address & 0x3FFF)), v);
        }
    }
    void Unlock() {
        At(0x5555, 0xAA);
        At(0x2AAA, 0x55);
    }
    void Program(uint32_t address, uint8_t v) {
        Unlock();
        At(0x5555, 0xA0);
        At(address, v);
    }
    void EraseSector(uint32_t address) {
        Unlock();
        At(0x5555, 0x80);
        Unlock();
        At(address, 0x30);
    }
};

TEST(HomebrewBoards, FlashProgramsAndErases) {
    for (uint32_t mapper : {30u, 111u}) {
        SCOPED_TRACE(mapper);
        auto c = test::PowerUpBoard(mapper, 32, 0, kBattery);
        Flash flash{*c, mapper == 111};
        const uint32_t at = 0x4D123;  // 8 KB piece $26, holding $26
        uint8_t* prg = c->cart.prg;
        ASSERT_EQ(prg[at], 0x26);
        flash.Program(at, 0x0F);
        EXPECT_EQ(prg[at], 0x06);  // programming only clears bits
        EXPECT_EQ(prg[at + 1], 0x26);
        // A write without the unlock sequence changes nothing.
        flash.At(at + 1, 0x00);
        EXPECT_EQ(prg[at + 1], 0x26);
        flash.EraseSector(at + 0x10);
        for (uint32_t a : {0x4D000u, at, 0x4DFFFu}) EXPECT_EQ(prg[a], 0xFF) << a;
        EXPECT_EQ(prg[0x4CFFF], 0x26);
        EXPECT_EQ(prg[0x4E000], 0x27);
    }
}

// Without a battery the board has no flash to rewrite: its $8000-$BFFF is the bank register.
TEST(HomebrewBoards, Unrom512WithoutBatteryNeverWritesPrg) {
    auto c = test::PowerUpBoard(30, 32, 0);
    Flash flash{*c, false};
    flash.Program(0x4D123, 0x0F);
    EXPECT_EQ(c->cart.prg[0x4D123], 0x26);
}

TEST(HomebrewBoards, FlashIsTheBatteryFile) {
    test::TempDir dir;
    const std::vector<uint8_t> image =
        test::MakeImage({.mapper = 30, .prgBanks = 32, .chrBanks = 0, .byte6Flags = kBattery});
    auto open = [&] { return test::PowerUpWithSaves(image, dir.root().string(), "homebrew"); };
    {
        auto c = open();
        Flash{*c, false}.Program(0x7FF00, 0x01);
        ASSERT_TRUE(SaveBatteryRam(*c));
    }
    auto c = open();
    EXPECT_EQ(c->cart.prg[0x7FF00], 0x01);
    EXPECT_EQ(c->cart.prg[0x7FF01], 0x3F);

    // A file of another size (from some other board) is refused and the program stays whole.
    { std::ofstream(dir.Path("homebrew.sav"), std::ios::binary) << std::string(0x2000, '\0'); }
    std::string error;
    auto other = std::make_unique<Console>();
    ASSERT_EQ(LoadCartridgeFromMemory(*other, image), LoadResult::kLoaded);
    other->saveFolder = dir.root().string();
    other->cart.romBaseName = "homebrew";
    other->showError = [&](const std::string& text) { error = text; };
    PowerUp(*other, kPowerUp);
    EXPECT_NE(error.find("loading SRAM"), std::string::npos) << error;
    EXPECT_EQ(other->cart.prg[0], 0x00);
    EXPECT_EQ(other->cart.prg[0x7FF00], 0x3F);
}

}  // namespace
}  // namespace quil
