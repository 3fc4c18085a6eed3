// The mapper chips added for the rest of the library: Taito TC0190/TC0690/X1-005/X1-017, Namco
// 175/340, Jaleco SS88006, Bandai FCG with its EEPROMs, Sunsoft-3 and VRC3. Banks are checked
// through the CPU's and the pattern pages' view of generated images whose banks hold their own
// numbers; the counters through their scanline hook and our programs (board_irq_rom_test).
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "boards/bandai_fcg.h"
#include "boards/board_test_support.h"
#include "boards/taito_boards.h"
#include "core/battery_ram.h"
#include "core/bus.h"
#include "core/cartridge.h"
#include "core/power_up.h"
#include "ppu/ppu.h"
#include "support/cartridge_fixtures.h"

namespace quil {
namespace {

using test::C8;
using test::Chr;
using test::P16;
using test::Prg;

TEST(AsicBoards, MapTheirTables) {
    test::RunBoardCases({
        {"TC0190 power-up: the last two 8 KB fixed", 33, 8, 16, {}, Prg{0, 1, 14, 15}, C8(0)},
        {"TC0190 PRG", 33, 8, 16, {{0x8000, 0x45}, {0x8001, 6}}, Prg{5, 6, 14, 15}, C8(0)},
        {"TC0190 CHR: 2 KB registers count 2 KB units",
         33,
         8,
         16,
         {{0x8002, 3}, {0x8003, 5}, {0xA000, 20}, {0xA001, 9}, {0xA002, 30}, {0xA003, 31}},
         Prg{0, 1, 14, 15},
         Chr{6, 7, 10, 11, 20, 9, 30, 31}},
        {"TC0190 decodes with mask $E003",
         33,
         8,
         16,
         {{0x9FFC, 4}, {0xBFFF, 9}},
         Prg{4, 1, 14, 15},
         Chr{0, 1, 2, 3, 4, 5, 6, 9}},
        {"TC0690 PRG and CHR as TC0190",
         48,
         8,
         16,
         {{0x8000, 0x45}, {0xA002, 12}},
         Prg{5, 1, 14, 15},
         Chr{0, 1, 2, 3, 4, 5, 12, 7}},
        {"X1-005",
         80,
         8,
         16,
         {{0x7EF0, 6},
          {0x7EF1, 9},
          {0x7EF2, 20},
          {0x7EF5, 21},
          {0x7EFA, 3},
          {0x7EFD, 4},
          {0x7EFE, 5}},
         Prg{3, 4, 5, 15},
         Chr{6, 7, 8, 9, 20, 5, 6, 21}},
        {"X1-005A (207) ignores CHR bit 7",
         207,
         8,
         16,
         {{0x7EF0, 0x86}},
         Prg{0, 1, 14, 15},
         Chr{6, 7, 2, 3, 4, 5, 6, 7}},
        {"X1-017 PRG takes bits 2-7",
         82,
         8,
         16,
         {{0x7EFA, 12}, {0x7EFB, 16}, {0x7EFC, 20}},
         Prg{3, 4, 5, 15},
         C8(0)},
        {"X1-017 CHR",
         82,
         8,
         16,
         {{0x7EF0, 10}, {0x7EF1, 12}, {0x7EF2, 30}, {0x7EF5, 31}},
         Prg{0, 1, 14, 15},
         Chr{10, 11, 12, 13, 30, 5, 6, 31}},
        {"X1-017 CHR inverted",
         82,
         8,
         16,
         {{0x7EF0, 10}, {0x7EF2, 30}, {0x7EF6, 2}},
         Prg{0, 1, 14, 15},
         Chr{30, 5, 6, 7, 10, 11, 2, 3}},
        {"Namco 175/340",
         210,
         8,
         16,
         {{0x8000, 5}, {0xB800, 9}, {0xE000, 3}, {0xE800, 4}, {0xF000, 5}},
         Prg{3, 4, 5, 15},
         Chr{5, 1, 2, 3, 4, 5, 6, 9}},
        {"SS88006 power-up", 18, 16, 16, {}, Prg{0, 1, 30, 31}, C8(0)},
        {"SS88006 nibbles",
         18,
         16,
         16,
         {{0x8000, 5},
          {0x8001, 1},
          {0x8002, 7},
          {0x9000, 2},
          {0x9001, 1},
          {0xA000, 3},
          {0xA001, 1},
          {0xD002, 0xF},
          {0xD003, 0x2}},
         Prg{21, 7, 18, 31},
         Chr{19, 1, 2, 3, 4, 5, 6, 47}},
        {"Bandai FCG at $6000 and $8000",
         16,
         8,
         32,
         {{0x6000, 5}, {0x8008, 3}, {0x800F, 7}},
         P16(3, 7),
         Chr{5, 1, 2, 3, 4, 5, 6, 7}},
        {"Bandai 24C01 board only at $8000",
         159,
         8,
         32,
         {{0x6008, 5}, {0x8007, 40}},
         P16(0, 7),
         Chr{0, 1, 2, 3, 4, 5, 6, 40}},
        {"Sunsoft-3",
         67,
         8,
         16,
         {{0xF800, 2}, {0x8800, 3}, {0xB800, 1}},
         P16(2, 7),
         Chr{6, 7, 2, 3, 4, 5, 2, 3}},
        {"VRC3", 73, 8, 0, {{0xF000, 5}}, P16(5, 7), test::ChrRam()},
    });
}

TEST(AsicBoards, SetTheirMirroring) {
    test::RunMirroringCases({
        {"TC0190 $8000 bit 6: horizontal", 33, 1, {{0x8000, 0x40}}, kMirrorHorizontal},
        {"TC0190 $8000 bit 6 clear: vertical", 33, 0, {{0x8000, 0}}, kMirrorVertical},
        {"TC0690 $8000 bit 6 is no mirroring", 48, 1, {{0x8000, 0x40}}, kMirrorVertical},
        {"TC0690 $E000 bit 6: horizontal", 48, 1, {{0xE000, 0x40}}, kMirrorHorizontal},
        {"X1-005 bit 0: vertical", 80, 0, {{0x7EF6, 1}}, kMirrorVertical},
        {"X1-005 bit 0 clear: horizontal", 80, 1, {{0x7EF7, 0}}, kMirrorHorizontal},
        {"X1-017 bit 0: vertical", 82, 0, {{0x7EF6, 1}}, kMirrorVertical},
        {"Namco 175 keeps the header's", 210, 1, {{0xE000, 0x80}}, kMirrorVertical},
        {"SS88006 code 0: horizontal", 18, 1, {{0xF002, 0}}, kMirrorHorizontal},
        {"SS88006 code 3: upper screen", 18, 0, {{0xF002, 3}}, kMirrorSingleUpper},
        {"Bandai code 1: horizontal", 16, 1, {{0x8009, 1}}, kMirrorHorizontal},
        {"Sunsoft-3 code 2: lower screen", 67, 0, {{0xE800, 2}}, kMirrorSingleLower},
    });
}

TEST(AsicBoards, Namco340SwitchesMirroring) {
    const int expected[4] = {kMirrorSingleLower, kMirrorVertical, kMirrorHorizontal,
                             kMirrorSingleUpper};
    auto c = test::PowerUpBoard(210, 8, 8);
    c->cart.submapper = 2;
    for (int code = 0; code < 4; ++code) {
        WriteBus(*c, 0xE000, static_cast<uint8_t>(code << 6));
        EXPECT_EQ(c->ppu.state.mirroringMode, expected[code]);
    }
}

// Mapper 207: bit 7 of each 2 KB register picks the console nametable of its half.
TEST(AsicBoards, Mapper207PicksNametablesWithChrBit7) {
    auto c = test::PowerUpBoard(207, 8, 16);
    const uint8_t* ram = c->ppu.state.nametableRam.data();
    WriteBus(*c, 0x7EF0, 0x80);
    WriteBus(*c, 0x7EF1, 0x00);
    EXPECT_EQ(c->ppu.pageTable[8], ram + 0x400);
    EXPECT_EQ(c->ppu.pageTable[9], ram + 0x400);
    EXPECT_EQ(c->ppu.pageTable[10], ram);
    EXPECT_EQ(c->ppu.pageTable[11], ram);
    WriteBus(*c, 0x7EF6, 0x01);  // the mirroring register is not wired
    EXPECT_EQ(c->ppu.pageTable[8], ram + 0x400);
}

// X1-005's 128 bytes answer only while $7EF8 holds $A3, and appear twice.
TEST(AsicBoards, X1005RamIsGuardedAndMirrored) {
    auto c = test::PowerUpBoard(80, 8, 16);
    WriteBus(*c, 0x7F05, 0x11);
    EXPECT_EQ(ReadBus(*c, 0x7F05), 0x00);
    WriteBus(*c, 0x7EF8, 0xA3);
    WriteBus(*c, 0x7F85, 0x22);
    EXPECT_EQ(ReadBus(*c, 0x7F05), 0x22);
    EXPECT_EQ(ReadBus(*c, 0x7F85), 0x22);
}

// TC0690 counts rendered lines like the MMC3, with the written value inverted: $FB reloads 4, so
// the interrupt comes every fifth line.
TEST(AsicBoards, Tc0690InterruptsEveryLatchPlusOneLines) {
    auto c = test::PowerUpBoard(48, 8, 16);
    c->ppu.state.mask = 0x18;
    WriteBus(*c, 0xC000, 0xFB);
    WriteBus(*c, 0xC001, 0);
    WriteBus(*c, 0xC002, 0);
    std::vector<int> lines;
    for (int line = 0; line < 240; ++line) {
        c->ppu.state.scanline = static_cast<uint32_t>(line);
        if (test::HookRaisesIrq(*c)) lines.push_back(line);
    }
    ASSERT_GE(lines.size(), 40u);
    EXPECT_EQ(lines[0], 4);
    for (size_t i = 1; i < lines.size(); ++i) EXPECT_EQ(lines[i] - lines[i - 1], 5);
    // Disabled, or with rendering off, it stays quiet; in vertical blank it does not count.
    WriteBus(*c, 0xC003, 0);
    c->ppu.state.scanline = 10;
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(test::HookRaisesIrq(*c));
    WriteBus(*c, 0xC002, 0);
    c->ppu.state.scanline = 245;
    for (int i = 0; i < 10; ++i) EXPECT_FALSE(test::HookRaisesIrq(*c));
}

// ---- The serial EEPROMs, driven bit by bit as the games do through register $xxxD ----

class EepromBus {
public:
    EepromBus(Console& c, uint16_t reg) : c_(c), reg_(reg) {}
    void Start() {
        Drive(1, 1);
        Drive(1, 0);
        Drive(0, 0);
    }
    void Stop() {
        Drive(0, 0);
        Drive(1, 0);
        Drive(1, 1);
    }
    // Sends a byte, returns whether the chip acknowledged it.
    bool Send(uint8_t byte) {
        for (int bit = 7; bit >= 0; --bit) {
            const bool sda = (byte >> bit) & 1;
            Drive(0, sda);
            Drive(1, sda);
            Drive(0, sda);
        }
        Drive(0, 1);
        Drive(1, 1);
        const bool ack = !Data();
        Drive(0, 1);
        return ack;
    }
    uint8_t Receive(bool ack) {
        uint8_t byte = 0;
        for (int bit = 0; bit < 8; ++bit) {
            Drive(0, 1);
            Drive(1, 1);
            byte = static_cast<uint8_t>((byte << 1) | (Data() ? 1 : 0));
        }
        Drive(0, !ack);
        Drive(1, !ack);
        Drive(0, 1);
        return byte;
    }

private:
    void Drive(bool scl, bool sda) {
        WriteBus(c_, reg_, static_cast<uint8_t>((scl ? 0x20 : 0) | (sda ? 0x40 : 0) | 0x80));
    }
    bool Data() { return (ReadBus(c_, 0x6000) & 0x10) != 0; }
    Console& c_;
    uint16_t reg_;
};

TEST(BandaiEeprom, The24C02WritesAndReadsBack) {
    auto c = test::PowerUpBoard(16, 8, 8, 2);
    EepromBus bus(*c, 0x800D);
    bus.Start();
    EXPECT_TRUE(bus.Send(0xA0));
    EXPECT_TRUE(bus.Send(0x10));
    for (uint8_t v : {0x12, 0x34, 0x56}) EXPECT_TRUE(bus.Send(v));
    bus.Stop();
    EXPECT_EQ(c->cart.saveRam[0x10], 0x12);
    EXPECT_EQ(c->cart.saveRam[0x12], 0x56);
    // A random read: the address, then a new start with the read direction.
    bus.Start();
    bus.Send(0xA0);
    bus.Send(0x11);
    bus.Start();
    EXPECT_TRUE(bus.Send(0xA1));
    EXPECT_EQ(bus.Receive(true), 0x34);
    EXPECT_EQ(bus.Receive(false), 0x56);
    bus.Stop();
    // Another device address is not answered.
    bus.Start();
    EXPECT_FALSE(bus.Send(0x50));
    bus.Stop();
}

TEST(BandaiEeprom, The24C01TakesASevenBitAddressAndWrapsPages) {
    auto c = test::PowerUpBoard(159, 8, 8, 2);
    EepromBus bus(*c, 0x800D);
    bus.Start();
    EXPECT_TRUE(bus.Send(0x7E << 1));  // address $7E, write
    for (uint8_t v : {1, 2, 3}) bus.Send(v);
    bus.Stop();
    // Pages of four bytes: the third byte wrapped to $7C.
    EXPECT_EQ(c->cart.saveRam[0x7E], 1);
    EXPECT_EQ(c->cart.saveRam[0x7F], 2);
    EXPECT_EQ(c->cart.saveRam[0x7C], 3);
    bus.Start();
    bus.Send((0x7F << 1) | 1);
    EXPECT_EQ(bus.Receive(false), 2);
    bus.Stop();
}

TEST(BandaiEeprom, ContentsAreTheBatteryFile) {
    test::TempDir dir;
    const std::vector<uint8_t> image =
        test::MakeImage({.mapper = 16, .prgBanks = 8, .chrBanks = 8, .byte6Flags = 2});
    auto open = [&] { return test::PowerUpWithSaves(image, dir.root().string(), "dragon"); };
    {
        auto c = open();
        EepromBus bus(*c, 0x800D);
        bus.Start();
        bus.Send(0xA0);
        bus.Send(0x42);
        bus.Send(0x99);
        bus.Stop();
        ASSERT_TRUE(SaveBatteryRam(*c));
    }
    auto c = open();
    EepromBus bus(*c, 0x800D);
    bus.Start();
    bus.Send(0xA0);
    bus.Send(0x42);
    bus.Start();
    bus.Send(0xA1);
    EXPECT_EQ(bus.Receive(false), 0x99);
    bus.Stop();
}

}  // namespace
}  // namespace quil
