// MMC5: banks checked through what the CPU reads and what the pattern pages show, on generated
// images whose every 8 KB PRG piece holds its own 8 KB number and every 1 KB CHR piece its own
// 1 KB number (board RAM blocks and save RAM are marked after power-up); the pattern hooks
// checked by rendering lines; the scanline interrupt line by line through the board's hook and
// in a program of ours (mmc5_irq.s) that counts its interrupts per frame through the frame loop.
#include "boards/mmc5.h"

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <vector>

#include "core/battery_ram.h"
#include "core/bus.h"
#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/power_up.h"
#include "core/state_file.h"
#include "ppu/ppu.h"
#include "support/cartridge_fixtures.h"
#include "support/ppu_harness.h"
#include "support/state_rig.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

// Board RAM kinds by the image's first four PRG bytes.
enum Ram { kNoRam, k16k, k32k };

// What a CPU window shows: ROM piece n (n >= 0), save RAM, or 8 KB block b of board RAM.
constexpr int kSave = -1;
constexpr int R(int block) {
    return -10 - block;
}
using Windows = std::array<int, 5>;  // $6000, $8000, $A000, $C000, $E000

constexpr uint8_t kSaveMark = 0x5A;
constexpr uint8_t RamMark(int block) {
    return static_cast<uint8_t>(0xB0 + block);
}

struct Write {
    uint16_t address;
    uint8_t value;
};

std::vector<uint8_t> Mmc5Image(uint32_t prgBanks, uint32_t chrBanks, Ram ram) {
    std::vector<uint8_t> image =
        test::MakeImage({.mapper = 5, .prgBanks = prgBanks, .chrBanks = chrBanks});
    const uint8_t first[3][4] = {{0, 0, 0, 0}, {0x4C, 0x03, 0x80, 0x20}, {0x4C, 0, 0, 0}};
    for (int i = 0; i < 4; ++i) image[16 + i] = first[ram][i];
    return image;
}

// Powered up, with the board RAM blocks and save RAM marked so reads show which one is mapped.
std::unique_ptr<Console> PowerUpMmc5(uint32_t prgBanks, uint32_t chrBanks, Ram ram = kNoRam,
                                     uint8_t byte6Flags = 0) {
    auto c = std::make_unique<Console>();
    std::vector<uint8_t> image = Mmc5Image(prgBanks, chrBanks, ram);
    image[6] |= byte6Flags;
    const LoadResult result = LoadCartridgeFromMemory(*c, std::move(image));
    EXPECT_EQ(result, LoadResult::kLoaded);
    if (result != LoadResult::kLoaded) return c;
    PowerUp(*c, kPowerUp);
    c->cart.saveRam.fill(kSaveMark);
    for (size_t i = 0; i < c->cart.boardRam.size(); ++i) {
        c->cart.boardRam[i] = RamMark(static_cast<int>(i / 0x2000));
    }
    return c;
}

void ExpectWindows(Console& c, const Windows& expected) {
    for (int w = 0; w < 5; ++w) {
        const uint16_t probe = static_cast<uint16_t>(0x6100 + w * 0x2000);
        const uint8_t* window = c.bankTable[3 + w];
        const int e = expected[w];
        if (e >= 0) {
            EXPECT_EQ(window, c.cart.prg + e * 0x2000) << "window " << 3 + w;
            EXPECT_EQ(ReadBus(c, probe), e) << "ROM at $" << std::hex << probe;
        } else if (e == kSave) {
            EXPECT_EQ(window, c.cart.saveRam.data()) << "window " << 3 + w;
            EXPECT_EQ(ReadBus(c, probe), kSaveMark);
        } else {
            const int block = -10 - e;
            EXPECT_EQ(window, c.cart.boardRam.data() + block * 0x2000) << "window " << 3 + w;
            EXPECT_EQ(ReadBus(c, probe), RamMark(block)) << "RAM at $" << std::hex << probe;
        }
    }
}

uint32_t Register32(const Console& c, int offset) {
    const uint8_t* p = c.board.registers.data() + offset;
    return p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

struct PrgCase {
    const char* name;
    uint32_t prgBanks;
    Ram ram;
    std::vector<Write> writes;
    Windows windows;
};

const PrgCase kPrgCases[] = {
    {"power-up", 8, k16k, {}, {kSave, 0, 1, 2, 15}},
    {"power-up with 16 KB", 1, kNoRam, {}, {kSave, 0, 1, 0, 1}},
    {"$5100 alone changes no window", 8, k16k, {{0x5100, 0}}, {kSave, 0, 1, 2, 15}},
    // $6000
    {"$5113 bit 2 set: first 16 KB half", 8, k16k, {{0x5113, 4}}, {R(0), 0, 1, 2, 15}},
    {"$5113 bit 2 clear: second half", 8, k16k, {{0x5113, 3}}, {R(1), 0, 1, 2, 15}},
    {"$5113 with 32 KB: block from bits 0-1", 8, k32k, {{0x5113, 6}}, {R(2), 0, 1, 2, 15}},
    {"$5113 without board RAM keeps save RAM", 8, kNoRam, {{0x5113, 4}}, {kSave, 0, 1, 2, 15}},
    // mode 3
    {"$5114 $85: ROM bank 5", 8, k16k, {{0x5114, 0x85}}, {kSave, 5, 1, 2, 15}},
    {"$5114 $05: first 8 KB of board RAM", 8, k16k, {{0x5114, 0x05}}, {kSave, R(0), 1, 2, 15}},
    {"$5114 $01: second 8 KB", 8, k16k, {{0x5114, 0x01}}, {kSave, R(1), 1, 2, 15}},
    {"$5114 $03 with 32 KB: block 3", 8, k32k, {{0x5114, 0x03}}, {kSave, R(3), 1, 2, 15}},
    {"$5114 $05 without board RAM: ROM", 8, kNoRam, {{0x5114, 0x05}}, {kSave, 5, 1, 2, 15}},
    {"$5114 outside mode 3 is only stored",
     8,
     k16k,
     {{0x5100, 2}, {0x5114, 0x85}},
     {kSave, 0, 1, 2, 15}},
    {"$5115 $86 in mode 3: ROM at $A000", 8, k16k, {{0x5115, 0x86}}, {kSave, 0, 6, 2, 15}},
    {"$5116 in mode 3", 8, k16k, {{0x5116, 0x89}}, {kSave, 0, 1, 9, 15}},
    {"$5117 in mode 3", 8, k16k, {{0x5117, 0x8B}}, {kSave, 0, 1, 2, 11}},
    {"ROM banks are masked", 8, k16k, {{0x5117, 0xFF}, {0x5114, 0x9C}}, {kSave, 12, 1, 2, 15}},
    {"ROM banks wrap by the real count", 3, kNoRam, {{0x5116, 7}}, {kSave, 0, 1, 1, 5}},
    // modes 0-2
    {"mode 0: $5117 maps 32 KB", 8, k16k, {{0x5100, 0}, {0x5117, 0x87}}, {kSave, 4, 5, 6, 7}},
    {"mode 0: $5115 ROM does nothing",
     8,
     k16k,
     {{0x5100, 0}, {0x5115, 0x83}, {0x5116, 0x83}},
     {kSave, 0, 1, 2, 15}},
    {"mode 0: $5115 RAM at $A000", 8, k16k, {{0x5100, 0}, {0x5115, 0x04}}, {kSave, 0, R(0), 2, 15}},
    {"mode 1: 16 KB at $8000 and $C000",
     8,
     k16k,
     {{0x5100, 1}, {0x5115, 0x83}, {0x5116, 0x80}, {0x5117, 0x85}},
     {kSave, 2, 3, 4, 5}},
    {"mode 1: $5115 RAM at $A000 only",
     8,
     k16k,
     {{0x5100, 1}, {0x5115, 0x00}},
     {kSave, 0, R(1), 2, 15}},
    {"mode 2: 16 KB, then 8 KB and 8 KB",
     8,
     k16k,
     {{0x5100, 2}, {0x5115, 0x87}, {0x5116, 0x89}, {0x5117, 0x8A}},
     {kSave, 6, 7, 9, 10}},
    {"mode 2 without board RAM ignores bit 7",
     8,
     kNoRam,
     {{0x5100, 2}, {0x5115, 0x04}},
     {kSave, 4, 5, 2, 15}},
};

TEST(Mmc5, MapsPrgRomAndBoardRam) {
    for (const PrgCase& k : kPrgCases) {
        SCOPED_TRACE(k.name);
        auto c = PowerUpMmc5(k.prgBanks, 1, k.ram);
        for (const Write& w : k.writes) WriteBus(*c, w.address, w.value);
        ExpectWindows(*c, k.windows);
    }
}

TEST(Mmc5, CpuWritesReachRamAndNeverRom) {
    auto owner = PowerUpMmc5(8, 1, k16k);
    Console& c = *owner;
    WriteBus(c, 0x5114, 0x05);  // board RAM block 0 at $8000, ROM at $A000
    WriteBus(c, 0x6010, 0x11);
    WriteBus(c, 0x8010, 0x22);
    WriteBus(c, 0xA010, 0x33);
    EXPECT_EQ(c.cart.saveRam[0x10], 0x11);
    EXPECT_EQ(c.cart.boardRam[0x10], 0x22);
    EXPECT_EQ(ReadBus(c, 0xA010), 1) << "the ROM image is left as loaded";
    WriteBus(c, 0x5113, 0x00);  // block 1 at $6000
    WriteBus(c, 0x6020, 0x44);
    EXPECT_EQ(c.cart.boardRam[0x2020], 0x44);
    EXPECT_EQ(ReadBus(c, 0xC000), 2) << "$C000-$FFFF have no write handler of the board";
}

TEST(Mmc5, BoardRamKindFromTheFirstPrgBytes) {
    struct Case {
        uint32_t first;
        uint32_t kind;
        size_t size;
    };
    const Case cases[] = {
        {0x2080034C, 2, 0x4000}, {0x20E17D4C, 2, 0x4000}, {0x20E0034C, 2, 0x4000},
        {0x20E1664C, 2, 0x4000}, {0x20E10C4C, 2, 0x4000}, {0x0000004C, 3, 0x8000},
        {0x20C05A4C, 3, 0x8000}, {0x20A4014C, 3, 0x8000}, {0x20A3EE4C, 3, 0x8000},
        {0x2080034D, 1, 0},      {0x00000000, 1, 0},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.first);
        std::vector<uint8_t> image = test::MakeImage({.mapper = 5, .prgBanks = 2});
        for (int i = 0; i < 4; ++i) image[16 + i] = static_cast<uint8_t>(k.first >> (8 * i));
        auto c = std::make_unique<Console>();
        ASSERT_EQ(LoadCartridgeFromMemory(*c, std::move(image)), LoadResult::kLoaded);
        PowerUp(*c, kPowerUp);
        EXPECT_EQ(c->cart.boardRamKind, k.kind);
        EXPECT_EQ(c->cart.boardRam.size(), k.size);
        EXPECT_EQ(c->bankTable[3], c->cart.saveRam.data()) << "$6000 is left to $5113";
    }
}

TEST(Mmc5, ResetKeepsBoardRamAndRestoresTheRegisters) {
    auto owner = PowerUpMmc5(8, 8, k32k);
    Console& c = *owner;
    WriteBus(c, 0x5100, 1);
    WriteBus(c, 0x5113, 2);
    WriteBus(c, 0x6000, 0x77);
    WriteBus(c, 0x5120, 9);
    WriteBus(c, 0x5204, 0x80);
    PowerUp(c, kReset);
    EXPECT_EQ(c.cart.boardRam[2 * 0x2000], 0x77);
    EXPECT_EQ(Register32(c, kMmc5PrgMode), 3u);
    EXPECT_EQ(Register32(c, kMmc5IrqEnable), 0u);
    EXPECT_EQ(c.board.registers[kMmc5ChrA], 0);
    EXPECT_EQ(c.ppu.pageTable[0], c.cart.chr);
    EXPECT_EQ(c.bankTable[3], c.cart.saveRam.data());
    EXPECT_NE(c.ppu.state.backgroundPatternHook, nullptr);
    EXPECT_NE(c.ppu.state.spritePatternHook, nullptr);
    EXPECT_NE(c.board.scanlineHook, nullptr);
}

TEST(Mmc5, RegisterBlockLayout) {
    auto owner = PowerUpMmc5(8, 8, k16k);
    Console& c = *owner;
    const std::vector<uint8_t> powerUp = {3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                          0, 0, 0, 0,  // modes, compare, enable
                                          0, 0, 0,     // status, multiplicand, multiplier
                                          0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,  // chrA, chrB
                                          0, 0, 0, 1, 2, 15};  // ExRAM mode, PRG registers
    const uint8_t* r = c.board.registers.data();
    EXPECT_EQ(std::vector<uint8_t>(r, r + 37), powerUp);

    const Write writes[] = {
        {0x5100, 0xFE}, {0x5101, 0x07}, {0x5203, 0xC8}, {0x5204, 0x81}, {0x5205, 0x12},
        {0x5206, 0x34}, {0x5120, 0x20}, {0x5121, 0x21}, {0x5122, 0x22}, {0x5123, 0x23},
        {0x5124, 0x24}, {0x5125, 0x25}, {0x5126, 0x26}, {0x5127, 0x27}, {0x5128, 0x28},
        {0x5129, 0x29}, {0x512A, 0x2A}, {0x512B, 0x2B}, {0x5104, 0x42}, {0x5113, 0x13},
        {0x5114, 0x94}, {0x5115, 0x95}, {0x5116, 0x96}, {0x5117, 0x97},
    };
    for (const Write& w : writes) WriteBus(c, w.address, w.value);
    const std::vector<uint8_t> written = {
        2,    0,    0,    0,    3,    0,    0,    0,    0xC8, 0,    0,    0,    0x81,
        0,    0,    0,    0,    0x12, 0x34, 0x20, 0x21, 0x22, 0x23, 0x24, 0x25, 0x26,
        0x27, 0x28, 0x29, 0x2A, 0x2B, 0x42, 0x13, 0x94, 0x95, 0x96, 0x97};
    EXPECT_EQ(std::vector<uint8_t>(r, r + 37), written);
}

TEST(Mmc5, MultiplierAndRegisterReads) {
    auto owner = PowerUpMmc5(2, 1);
    Console& c = *owner;
    WriteBus(c, 0x5205, 200);
    WriteBus(c, 0x5206, 100);
    EXPECT_EQ(ReadBus(c, 0x5205), 0x20);
    EXPECT_EQ(ReadBus(c, 0x5206), 0x4E);
    WriteBus(c, 0x5205, 255);
    WriteBus(c, 0x5206, 255);
    EXPECT_EQ(ReadBus(c, 0x5205), 0x01);
    EXPECT_EQ(ReadBus(c, 0x5206), 0xFE);
    for (uint16_t a : {0x5000, 0x5100, 0x5203, 0x52FF}) EXPECT_EQ(ReadBus(c, a), 0xFF) << a;
    EXPECT_EQ(ReadBus(c, 0x5300), 0) << "outside the board's range";
}

// Runs the board's scanline hook for `line` with the CPU ready to take an interrupt; true when
// it did (PC moved to the IRQ vector, which the generated image fills with $0F0F).
bool ClockLine(Console& c, uint32_t line, bool interruptDisable = false) {
    c.ppu.state.scanline = line;
    c.cpu.PC = 0x8000;
    c.cpu.S = 0xFD;
    c.cpu.P = interruptDisable ? 0x24 : 0x20;
    c.board.scanlineHook(c);
    return c.cpu.PC == 0x0F0F;
}

TEST(Mmc5, ScanlineInterruptUntilStatusIsRead) {
    auto owner = PowerUpMmc5(8, 1);
    Console& c = *owner;
    WriteBus(c, 0x5203, 100);
    WriteBus(c, 0x5204, 0x80);
    for (uint32_t line = 1; line < 100; ++line) ASSERT_FALSE(ClockLine(c, line)) << line;
    EXPECT_TRUE(ClockLine(c, 100));
    EXPECT_TRUE(ClockLine(c, 101)) << "raised again until $5204 is read";
    EXPECT_TRUE(ClockLine(c, 102));
    EXPECT_EQ(ReadBus(c, 0x5204), 0x80);
    EXPECT_EQ(ReadBus(c, 0x5204), 0x00) << "the read cleared it";
    EXPECT_FALSE(ClockLine(c, 103));

    EXPECT_FALSE(ClockLine(c, 240));
    EXPECT_EQ(ReadBus(c, 0x5204), 0x40) << "vertical blank flag from line 240";

    EXPECT_FALSE(ClockLine(c, 100, true)) << "lost while I is set";
    EXPECT_TRUE(ClockLine(c, 101)) << "the flag is still set on the next line";
    ReadBus(c, 0x5204);

    WriteBus(c, 0x5204, 0x7F);
    EXPECT_FALSE(ClockLine(c, 100)) << "bit 7 of $5204 enables";
    EXPECT_EQ(ReadBus(c, 0x5204), 0x80);
}

TEST(Mmc5, ChrRegisterSets) {
    struct Case {
        const char* name;
        uint32_t chrBanks;
        std::vector<Write> writes;
        std::array<int, 8> pages;
    };
    const Case cases[] = {
        {"power-up: the first 8 KB", 8, {}, {0, 1, 2, 3, 4, 5, 6, 7}},
        {"set A maps 1 KB pages",
         8,
         {{0x5120, 10}, {0x5123, 33}, {0x5127, 63}},
         {10, 1, 2, 33, 4, 5, 6, 63}},
        {"set B is only stored outside CHR mode 3",
         8,
         {{0x5128, 5}, {0x512B, 9}},
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"set B in CHR mode 3 maps both tables",
         8,
         {{0x5101, 3}, {0x5128, 5}, {0x512B, 9}},
         {5, 1, 2, 9, 5, 5, 6, 9}},
        {"bank numbers wrap by the real count",
         3,
         {{0x5120, 30}, {0x5121, 255}},
         {6, 15, 2, 3, 4, 5, 6, 7}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = PowerUpMmc5(2, k.chrBanks);
        for (const Write& w : k.writes) WriteBus(*c, w.address, w.value);
        for (int p = 0; p < 8; ++p) {
            EXPECT_EQ(c->ppu.pageTable[p], c->cart.chr + k.pages[p] * 1024) << "page " << p;
            EXPECT_EQ(c->ppu.patternPixels[p], c->cart.chrCache.data() + k.pages[p] * 4096);
        }
    }

    auto ram = PowerUpMmc5(2, 0);
    WriteBus(*ram, 0x5120, 3);
    EXPECT_EQ(ram->ppu.pageTable[0], ram->cart.chrRam.data()) << "CHR RAM stays mapped";
    EXPECT_EQ(ram->ppu.pageTable[7], ram->cart.chrRam.data() + 7 * 1024);
}

// A byte of PPU memory as the CPU reads it through $2006/$2007 (the read is buffered).
uint8_t PeekVideo(Console& c, uint16_t address) {
    test::SetVideoAddress(c, address);
    ReadBus(c, 0x2007);
    return ReadBus(c, 0x2007);
}

TEST(Mmc5, NametableMappingFillPageAndExRam) {
    auto owner = PowerUpMmc5(2, 1, kNoRam, 0x01);  // vertical in the header
    Console& c = *owner;
    uint8_t* ram = c.ppu.state.nametableRam.data();
    EXPECT_EQ(c.ppu.pageTable[9], ram + 0x400) << "the header's arrangement until $5105";

    WriteBus(c, 0x5105, 0xE4);  // A, B, fill, ExRAM
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(c.ppu.pageTable[8 + i], ram + i * 0x400) << i;
        EXPECT_EQ(c.ppu.pageTable[12 + i], ram + i * 0x400) << "the $3000 mirror " << i;
    }
    WriteBus(c, 0x5106, 0x33);
    WriteBus(c, 0x5107, 0x06);
    EXPECT_EQ(PeekVideo(c, 0x2800), 0x33);
    EXPECT_EQ(PeekVideo(c, 0x2BBF), 0x33);
    EXPECT_EQ(PeekVideo(c, 0x2BC0), 0xAA) << "attribute 2 in all four fields";
    EXPECT_EQ(PeekVideo(c, 0x2BFF), 0xAA);

    WriteBus(c, 0x5C00, 0x12);
    WriteBus(c, 0x5FFF, 0x34);
    EXPECT_EQ(ReadBus(c, 0x5C00), 0x12);
    EXPECT_EQ(ReadBus(c, 0x5FFF), 0x34);
    EXPECT_EQ(PeekVideo(c, 0x2C00), 0x12) << "ExRAM is nametable 3";
    EXPECT_EQ(PeekVideo(c, 0x3FFF - 0x1000), 0x34);
    WriteBus(c, 0x5104, 3);
    WriteBus(c, 0x5C00, 0x99);
    EXPECT_EQ(ReadBus(c, 0x5C00), 0x12) << "ExRAM mode 3 is read-only";
    WriteBus(c, 0x5104, 2);
    WriteBus(c, 0x5C00, 0x99);
    EXPECT_EQ(ReadBus(c, 0x5C00), 0x99);

    WriteBus(c, 0x5105, 0x1B);  // ExRAM, fill, B, A
    EXPECT_EQ(PeekVideo(c, 0x2000), 0x99);
    EXPECT_EQ(PeekVideo(c, 0x2400), 0x33);
    EXPECT_EQ(c.ppu.pageTable[10], ram + 0x400);
    EXPECT_EQ(c.ppu.pageTable[11], ram);
}

// The 1 KB CHR piece a drawn tile came from (see the MMC2 tests): pixel column k is opaque
// exactly where bit 7 - k of the piece number is set.
int PieceAt(Console& c, uint32_t line, uint32_t x) {
    int n = 0;
    for (int k = 0; k < 8; ++k) {
        if (c.ppu.frameBuffer[line][x + k] & 3) n |= 0x80 >> k;
    }
    return n;
}
// The same for a sprite drawn over the background: its opaque pixels are the bytes from 16 on.
int SpritePieceAt(Console& c, uint32_t line, uint32_t x) {
    int n = 0;
    for (int k = 0; k < 8; ++k) {
        if (c.ppu.frameBuffer[line][x + k] >= 16) n |= 0x80 >> k;
    }
    return n;
}
int PaletteAt(Console& c, uint32_t line, uint32_t x) {
    return (c.ppu.frameBuffer[line][x] >> 2) & 3;
}

TEST(Mmc5, ExtendedAttributesPickBankAndPalettePerTile) {
    for (uint8_t control : {0x00, 0x10}) {  // either background table
        SCOPED_TRACE(control);
        auto owner = PowerUpMmc5(2, 8);  // 64 KB CHR: 16 banks of 4 KB
        Console& c = *owner;
        WriteBus(c, 0x5104, 1);
        // ExRAM byte per tile: bits 0-5 the 4 KB bank, bits 6-7 the palette.
        const uint8_t ex[] = {0xC5, 0x02, 0x47, 0x28};
        for (int i = 0; i < 4; ++i) WriteBus(c, static_cast<uint16_t>(0x5C00 + i), ex[i]);
        test::WriteVideo(c, 0x2000, {0x41, 0x80, 0xC3, 0x00});
        test::SetScroll(c, control, 0, 0);
        test::Write(c, 0x2001, 0x0A);
        test::StartFrame(c);
        test::RenderLine(c, 0);
        // Tile t of 4 KB bank b is in piece 4b + t / 64; bank 40 wraps to 8.
        EXPECT_EQ(PieceAt(c, 0, 0), 4 * 5 + 1);
        EXPECT_EQ(PieceAt(c, 0, 8), 4 * 2 + 2);
        EXPECT_EQ(PieceAt(c, 0, 16), 4 * 7 + 3);
        EXPECT_EQ(PieceAt(c, 0, 24), 4 * 8);
        EXPECT_EQ(PaletteAt(c, 0, 0), 3);
        EXPECT_EQ(PaletteAt(c, 0, 8), 0);
        EXPECT_EQ(PaletteAt(c, 0, 16), 1);
        EXPECT_EQ(PaletteAt(c, 0, 24), 0);

        WriteBus(c, 0x5104, 0);
        test::StartFrame(c);
        test::RenderLine(c, 0);
        const int table = control ? 4 : 0;  // the pattern pages: the first 8 KB
        EXPECT_EQ(PieceAt(c, 0, 0), table + 1) << "ExRAM mode 0 uses the pages";
        EXPECT_EQ(PaletteAt(c, 0, 0), 0);
    }
}

TEST(Mmc5, TallSpritesUseSetAAndTheBackgroundSetB) {
    auto owner = PowerUpMmc5(2, 8);
    Console& c = *owner;
    for (int i = 0; i < 8; ++i) WriteBus(c, static_cast<uint16_t>(0x5120 + i), 40 + i);
    WriteBus(c, 0x5101, 3);  // set B also maps pages 0-3 and 4-7: the hooks must not use them
    for (int i = 0; i < 4; ++i) WriteBus(c, static_cast<uint16_t>(0x5128 + i), 50 + i);
    test::WriteVideo(c, 0x2000, {0x01, 0x45, 0x82, 0xC3});
    test::HideSprites(c);
    test::SetSprite(c, 0, 0, 0x03, 0x00, 64);  // tiles $102/$103: pages 4 and 4
    test::SetSprite(c, 1, 0, 0x80, 0x00, 80);  // tiles $080/$081: page 2
    test::SetScroll(c, 0x20, 0, 0);            // 8x16 sprites, background at $0000
    test::Write(c, 0x2001, 0x1E);
    test::StartFrame(c);
    test::RenderLine(c, 1);
    EXPECT_EQ(PieceAt(c, 1, 0), 50);
    EXPECT_EQ(PieceAt(c, 1, 8), 51);
    EXPECT_EQ(PieceAt(c, 1, 16), 52);
    EXPECT_EQ(PieceAt(c, 1, 24), 53);
    EXPECT_EQ(SpritePieceAt(c, 1, 64), 44);
    EXPECT_EQ(SpritePieceAt(c, 1, 80), 42);

    test::SetScroll(c, 0x00, 0, 0);  // 8x8: everything through the pages
    test::SetSprite(c, 0, 0, 0x01, 0x00, 64);
    test::SetSprite(c, 1, 0, 0x45, 0x00, 80);
    test::StartFrame(c);
    test::RenderLine(c, 1);
    EXPECT_EQ(PieceAt(c, 1, 0), 50);
    EXPECT_EQ(PieceAt(c, 1, 8), 51);
    EXPECT_EQ(SpritePieceAt(c, 1, 64), 50);
    EXPECT_EQ(SpritePieceAt(c, 1, 80), 51);
}

// The state fix-up rebuilds from the registers what the writes mapped: windows that point at
// board RAM cannot be stored as PRG bank numbers, and the nametable arrangement has no place
// in the picture section.
TEST(Mmc5, StateFixupRebuildsWindowsAndNametables) {
    struct Case {
        const char* name;
        Ram ram;
        std::vector<Write> writes;
        Windows windows;
    };
    const Case cases[] = {
        {"mode 3 with RAM at $8000",
         k16k,
         {{0x5113, 4}, {0x5114, 0x01}, {0x5115, 0x83}, {0x5116, 0x84}, {0x5117, 0x85}},
         {R(0), R(1), 3, 4, 5}},
        {"mode 3 with 32 KB at $A000",
         k32k,
         {{0x5113, 1}, {0x5114, 0x86}, {0x5115, 0x03}, {0x5116, 0x87}, {0x5117, 0x8F}},
         {R(1), 6, R(3), 7, 15}},
        {"mode 0", k16k, {{0x5100, 0}, {0x5113, 0}, {0x5117, 0x84}}, {R(1), 4, 5, 6, 7}},
        {"mode 1",
         k16k,
         {{0x5100, 1}, {0x5113, 4}, {0x5115, 0x86}, {0x5117, 0x8A}},
         {R(0), 6, 7, 10, 11}},
        {"mode 2 with RAM at $A000",
         k16k,
         {{0x5100, 2}, {0x5113, 4}, {0x5115, 0x00}, {0x5116, 0x89}, {0x5117, 0x8B}},
         {R(0), 0, R(1), 9, 11}},
        {"without board RAM", kNoRam, {{0x5114, 0x85}}, {kSave, 5, 1, 2, 15}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto owner = PowerUpMmc5(8, 1, k.ram);
        Console& c = *owner;
        for (const Write& w : k.writes) WriteBus(c, w.address, w.value);
        WriteBus(c, 0x5105, 0x1B);
        ExpectWindows(c, k.windows);
        // What a state load leaves: windows from stored bank numbers, the header's nametables.
        for (int w = 3; w < 8; ++w) c.bankTable[w] = c.cart.prg;
        SetMirroring(c, kMirrorHorizontal);
        ASSERT_NE(c.board.stateFixup, nullptr);
        c.board.stateFixup(c);
        ExpectWindows(c, k.windows);
        uint8_t* ram = c.ppu.state.nametableRam.data();
        EXPECT_EQ(c.ppu.pageTable[8], ram + 0xC00);
        EXPECT_EQ(c.ppu.pageTable[9], ram + 0x800);
        EXPECT_EQ(c.ppu.pageTable[10], ram + 0x400);
        EXPECT_EQ(c.ppu.pageTable[15], ram);
    }

    // Before any $5105 write the fix-up restores the header's arrangement.
    auto owner = PowerUpMmc5(8, 1, k16k, 0x01);
    Console& c = *owner;
    SetMirroring(c, kMirrorHorizontal);
    c.board.stateFixup(c);
    EXPECT_EQ(c.ppu.pageTable[9], c.ppu.state.nametableRam.data() + 0x400);
    EXPECT_EQ(c.ppu.pageTable[10], c.ppu.state.nametableRam.data());
}

bool Inside(const uint8_t* p, const uint8_t* begin, size_t size) {
    return p >= begin && p + 0x2000 <= begin + size;
}

// Whatever the game writes, or a damaged state file leaves in the register block, every window
// stays inside PRG ROM, save RAM or board RAM, and every pattern row inside the CHR data
// (AddressSanitizer checks the rows the hooks hand to the renderer).
TEST(Mmc5, HostileRegistersNeverReachOutsideTheImage) {
    uint32_t seed = 12345;
    auto next = [&] {
        seed = seed * 1103515245u + 12345u;
        return static_cast<uint8_t>(seed >> 16);
    };
    for (Ram ram : {kNoRam, k16k, k32k}) {
        for (uint32_t chrBanks : {0u, 1u, 3u}) {
            SCOPED_TRACE(testing::Message() << "RAM kind " << ram << " CHR " << chrBanks);
            auto owner = PowerUpMmc5(3, chrBanks, ram);
            Console& c = *owner;
            const CartridgeImage& cart = c.cart;
            test::WriteVideo(c, 0x2000, {0xFD, 0xFE, 0xFF, 0x00, 0x80});
            for (int round = 0; round < 64; ++round) {
                for (int i = 0; i < 16; ++i) {
                    WriteBus(c, static_cast<uint16_t>(0x5100 + (next() & 0x3F)), next());
                }
                WriteBus(c, 0x5113 + next() % 5, next());
                if (round % 8 == 7) {
                    for (uint8_t& b : c.board.registers) b = next();
                    c.board.stateFixup(c);
                }
                for (int w = 3; w < 8; ++w) {
                    const uint8_t* p = c.bankTable[w];
                    ASSERT_TRUE(Inside(p, cart.prg, cart.prgSize) || p == cart.saveRam.data() ||
                                Inside(p, cart.boardRam.data(), cart.boardRam.size()))
                        << "window " << w;
                }
                for (uint8_t& b : c.ppu.state.oam) b = next();
                test::SetScroll(c, next() | 0x20, next(), 0);
                test::Write(c, 0x2001, 0x1E);
                test::StartFrame(c);
                test::RenderLine(c, next() % 240);
                c.board.scanlineHook(c);
            }
        }
    }
}

// mmc5_irq.s: COUNTS + n holds the interrupts taken in frame n (between NMIs n - 1 and n).
// Frames 1-4: compare 100, acknowledged at once; 5-8: compare 20, acknowledged only by the
// fifth interrupt; 9-12: disabled; 13-16: compare 239; 17-20: compare 100, acknowledged at
// once again.
TEST(Mmc5Program, CountsInterruptsPerFrame) {
    auto c = std::make_unique<Console>();
    ASSERT_EQ(LoadCartridgeImage(*c, test::TestRomPath("mmc5_irq.nes"), false),
              LoadResult::kLoaded);
    PowerUp(*c, kPowerUp);
    FrameLoop loop;
    PrepareFrameLoop(*c, loop);
    for (int frame = 0; frame < 24; ++frame) RunFrame(*c, loop);
    ASSERT_GE(c->ram[0x11], 21) << "NMIs came";
    std::vector<int> counts;
    for (int frame = 1; frame <= 20; ++frame) counts.push_back(c->ram[0x300 + frame]);
    const std::vector<int> expected = {1, 1, 1, 1, 5, 5, 5, 5, 0, 0, 0, 0, 1, 1, 1, 1, 1, 1, 1, 1};
    EXPECT_EQ(counts, expected);
}

// A NES 2.0 header may give the board 64 KB of RAM (byte 10: 64 << 10 bytes battery-backed):
// $5113 picks any of its eight blocks, a state file brings back the blocks beyond the first 32 KB
// (they travel in the state's added section), and the battery file holds all 64 KB.
TEST(Mmc5, SixtyFourKbOfBoardRamInWindowsStatesAndTheBatteryFile) {
    test::TempDir dir;
    auto owner = test::PoweredConsole(
        {.mapper = 5, .prgBanks = 8, .chrBanks = 1, .byte6Flags = 2, .nes2 = true, .byte10 = 0xA0});
    ASSERT_NE(owner, nullptr);
    Console& c = *owner;
    ASSERT_EQ(c.cart.boardRam.size(), 0x10000u);
    for (uint8_t block = 0; block < 8; ++block) {
        WriteBus(c, 0x5113, block);
        WriteBus(c, 0x6123, static_cast<uint8_t>(0xC0 + block));
    }
    EXPECT_EQ(c.bankTable[3], c.cart.boardRam.data() + 7 * 0x2000);
    EXPECT_EQ(c.cart.boardRam[7 * 0x2000 + 0x123], 0xC7);

    const std::string statePath = dir.Path("game.qs1");
    ASSERT_TRUE(SaveStateFile(c, statePath));
    const std::vector<uint8_t> before = c.cart.boardRam;
    std::fill(c.cart.boardRam.begin(), c.cart.boardRam.end(), 0);
    WriteBus(c, 0x5113, 0);
    ASSERT_TRUE(LoadStateFile(c, statePath));
    EXPECT_EQ(c.cart.boardRam, before);
    EXPECT_EQ(ReadBus(c, 0x6123), 0xC7) << "block 7 mapped again";

    c.saveFolder = dir.Path("saves");
    c.cart.romBaseName = "Big";
    ASSERT_TRUE(SaveBatteryRam(c));
    EXPECT_EQ(test::ReadFile(dir.Path("saves/Big.sav")), before);
    std::fill(c.cart.boardRam.begin(), c.cart.boardRam.end(), 0);
    ASSERT_TRUE(LoadBatteryRam(c));
    EXPECT_EQ(c.cart.boardRam, before);
}

}  // namespace
}  // namespace quil
