// The Namco 163 board (mapper 19): PRG and CHR banking as the CPU and the pattern pages see it,
// the nametable RAM chosen in place of CHR ROM, the 15-bit interrupt counter, the sound RAM
// ports and the sound RAM kept with the battery.
#include "boards/namco163.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "boards/board_test_support.h"
#include "core/battery_ram.h"
#include "core/bus.h"
#include "core/rom_loader.h"
#include "support/cartridge_fixtures.h"

namespace quil {
namespace {

using namespace test;

constexpr uint32_t kMapper = 19;

TEST(Namco163, MapsItsTable) {
    RunBoardCases({
        {"power-up", kMapper, 8, 16, {}, Prg{0, 1, 2, 15}, C8(0)},
        {"three 8 KB windows",
         kMapper,
         8,
         16,
         {{0xE000, 3}, {0xE800, 5}, {0xF000, 7}},
         Prg{3, 5, 7, 15},
         C8(0)},
        {"decoded over 2 KB each, six bank bits",
         kMapper,
         8,
         16,
         {{0xE7FF, 0x44}, {0xEFFF, 0xC6}, {0xF7FF, 0x3A}},
         Prg{4, 6, 10, 15},
         C8(0)},
        {"1 KB pattern pages",
         kMapper,
         8,
         16,
         {{0x8000, 10},
          {0x8800, 11},
          {0x9000, 12},
          {0x9800, 13},
          {0xA000, 20},
          {0xA800, 21},
          {0xB000, 22},
          {0xBFFF, 23}},
         Prg{0, 1, 2, 15},
         Chr{10, 11, 12, 13, 20, 21, 22, 23}},
        {"values from $E0 are CHR ROM when the RAM pages are switched off",
         kMapper,
         8,
         32,
         {{0xE800, 0xC1}, {0x8000, 0xE1}, {0xB800, 0xE0}},
         Prg{0, 1, 2, 15},
         Chr{0xE1, 1, 2, 3, 4, 5, 6, 0xE0}},
    });
}

TEST(Namco163, NametableRamAndChrRomTakeEachOthersPlaces) {
    auto c = PowerUpBoard(kMapper, 8, 16);
    uint8_t* ram = c->ppu.state.nametableRam.data();
    // Nametables: $E0 and up pick nametable RAM page (value & 1), lower values a CHR ROM page.
    WriteAll(*c, {{0xC000, 0xE1}, {0xC800, 0xE0}, {0xD000, 5}, {0xD800, 0xFF}});
    EXPECT_EQ(c->ppu.pageTable[8], ram + 0x400);
    EXPECT_EQ(c->ppu.pageTable[9], ram);
    EXPECT_EQ(c->ppu.pageTable[10], c->cart.chr + 5 * 0x400);
    EXPECT_EQ(c->ppu.pageTable[11], ram + 0x400);
    EXPECT_EQ(c->ppu.pageTable[14], c->ppu.pageTable[10]);
    // Pattern pages: $E0/$E1 show nametable RAM while $E800 bit 6 (low half) or 7 (high half)
    // is clear, with pixels that follow its contents.
    ram[0x400] = 0xFF;  // tile 0, row 0, plane 0 of page 1
    WriteAll(*c, {{0xE800, 0x80}, {0x8000, 0xE1}, {0xB800, 0xE1}});
    EXPECT_EQ(c->ppu.pageTable[0], ram + 0x400);
    EXPECT_EQ(c->ppu.pageTable[7], c->cart.chr + (0xE1 % 128) * 0x400);
    EXPECT_EQ(c->ppu.patternPixels[0][0], 1);
    ram[0x408] = 0xFF;  // plane 1 of the same row: the pixel form catches up by the next frame
    c->ppu.state.scanline = 0;
    c->board.scanlineHook(*c);
    EXPECT_EQ(c->ppu.patternPixels[0][0], 3);
}

TEST(Namco163, CounterRaisesItsInterruptAtTheTopUntilWrittenAgain) {
    auto c = PowerUpBoard(kMapper, 8, 16);
    const uint32_t start = 0x7FFF - 1000;  // about nine lines of CPU cycles
    WriteAll(*c, {{0x5000, start & 0xFF}, {0x5800, 0x80 | (start >> 8)}});
    EXPECT_EQ(ReadBus(*c, 0x5000), start & 0xFF);
    EXPECT_EQ(ReadBus(*c, 0x5800), 0x80 | (start >> 8));
    std::string pattern;
    for (int line = 0; line < 12; ++line) pattern += HookRaisesIrq(*c) ? 'I' : '.';
    EXPECT_EQ(pattern, "........IIII");
    EXPECT_EQ(ReadBus(*c, 0x5000), 0xFF);  // stopped at $7FFF
    EXPECT_EQ(ReadBus(*c, 0x5800), 0xFF);
    WriteBus(*c, 0x5800, 0x80 | 0x7F);  // acknowledged; the counter stays at the top
    for (int line = 0; line < 20; ++line) EXPECT_FALSE(HookRaisesIrq(*c));
    // Disabled (bit 15 clear): no counting.
    WriteAll(*c, {{0x5000, 0}, {0x5800, 0x00}});
    for (int line = 0; line < 400; ++line) HookRaisesIrq(*c);
    EXPECT_EQ(ReadBus(*c, 0x5000), 0);
}

TEST(Namco163, SoundRamThroughItsPorts) {
    auto c = PowerUpBoard(kMapper, 8, 16);
    WriteBus(*c, 0xF800, 0x80 | 0x7E);  // auto-increment from $7E: wraps to $00
    for (uint8_t v : {0x11, 0x22, 0x33}) WriteBus(*c, 0x4800, v);
    EXPECT_EQ(c->apu.n163.ram[0x7E], 0x11);
    EXPECT_EQ(c->apu.n163.ram[0x7F], 0x22);
    EXPECT_EQ(c->apu.n163.ram[0x00], 0x33);
    WriteBus(*c, 0xF800, 0x7F);  // no increment
    EXPECT_EQ(ReadBus(*c, 0x4800), 0x22);
    EXPECT_EQ(ReadBus(*c, 0x4800), 0x22);
    // $E000 bit 6 silences the chip (and still selects the bank).
    WriteBus(*c, 0xE000, 0x43);
    EXPECT_EQ(c->apu.n163.disabled, 1);
    EXPECT_EQ(ReadBus(*c, 0x8000), 3);
    // A reset keeps the sound RAM.
    PowerUp(*c, kReset);
    EXPECT_EQ(c->apu.n163.ram[0x7E], 0x11);
    EXPECT_EQ(c->apu.n163.disabled, 0);
}

TEST(Namco163, StateFixupRebuildsTheMappingFromTheRegisters) {
    auto c = PowerUpBoard(kMapper, 8, 16);
    WriteAll(*c, {{0xE000, 3}, {0x9000, 9}, {0xC000, 6}, {0xF800, 0x85}});
    const auto registers = c->board.registers;
    auto d = PowerUpBoard(kMapper, 8, 16);
    d->board.registers = registers;
    d->board.stateFixup(*d);
    EXPECT_EQ(ReadBus(*d, 0x8000), 3);
    EXPECT_EQ(d->ppu.pageTable[2], d->cart.chr + 9 * 0x400);
    EXPECT_EQ(d->ppu.pageTable[8], d->cart.chr + 6 * 0x400);
    EXPECT_EQ(d->apu.n163.address, 0x85);
}

TEST(Namco163, BatteryFileKeepsTheSoundRamAfterTheSaveRam) {
    TempDir dir;
    auto open = [&](Console& c) {
        const std::string path = dir.Path("Namco.nes");
        WriteFile(
            path,
            MakeImage({.mapper = kMapper, .prgBanks = 8, .chrBanks = 16, .byte6Flags = 0x02}));
        c.saveFolder = dir.Path("saves");
        RomLoadHost host;
        host.applyIps = false;
        return LoadRomFile(c, host, path, true);
    };
    auto c = std::make_unique<Console>();
    ASSERT_TRUE(open(*c));
    WriteBus(*c, 0x6000, 0x5A);
    WriteBus(*c, 0xF800, 0x80);
    for (int i = 0; i < 128; ++i) WriteBus(*c, 0x4800, static_cast<uint8_t>(i ^ 0xA5));
    const auto sound = c->apu.n163.ram;
    ReleaseCartridge(*c);
    const std::vector<uint8_t> file = ReadFile(dir.Path("saves/Namco.sav"));
    ASSERT_EQ(file.size(), 0x2000u + 128);
    EXPECT_EQ(file[0], 0x5A);
    EXPECT_EQ(file[0x2000 + 3], 3 ^ 0xA5);

    auto d = std::make_unique<Console>();
    ASSERT_TRUE(open(*d));
    EXPECT_EQ(ReadBus(*d, 0x6000), 0x5A);
    EXPECT_EQ(d->apu.n163.ram, sound);
    // A file of the save RAM alone (written before the sound RAM was kept) still loads.
    d->cart.flags &= ~kFlagBattery;
    ReleaseCartridge(*d);
    WriteFile(dir.Path("saves/Namco.sav"), std::vector<uint8_t>(0x2000, 0x77));
    auto e = std::make_unique<Console>();
    ASSERT_TRUE(open(*e));
    EXPECT_EQ(ReadBus(*e, 0x7FFF), 0x77);
    EXPECT_EQ(e->apu.n163.ram[5], 0);
}

}  // namespace
}  // namespace quil
