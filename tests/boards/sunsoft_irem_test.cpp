// Sunsoft 4, FME-7 and Irem G-101 through what the CPU reads, what the pattern pages and the
// nametables show, their mirroring, the FME-7 interrupt counter line by line, and the state fix-up
// that brings back what the windows alone do not hold.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "boards/board_test_support.h"
#include "boards/irem_g101.h"
#include "boards/sunsoft.h"
#include "core/bus.h"
#include "ppu/ppu.h"

namespace quil {
namespace {

using namespace test;

const Prg kFirstAndLast16k = {0, 1, 14, 15};

TEST(Sunsoft4, MapsItsTable) {
    RunBoardCases({
        {"power-up", 68, 8, 32, {}, kFirstAndLast16k, C8(0)},
        {"16 KB at $8000", 68, 8, 32, {{0xF000, 3}}, Prg{6, 7, 14, 15}, C8(0)},
        {"masks the 16 KB bank", 68, 8, 32, {{0xF000, 0x13}}, Prg{6, 7, 14, 15}, C8(0)},
        {"decodes $F000 exactly", 68, 8, 32, {{0xF001, 3}}, kFirstAndLast16k, C8(0)},
        {"2 KB pages from $8000 to $B000",
         68,
         8,
         32,
         {{0x8000, 1}, {0x9FFF, 2}, {0xA123, 3}, {0xB000, 4}},
         kFirstAndLast16k,
         Chr{2, 3, 4, 5, 6, 7, 8, 9}},
        {"$B001 and $B400 do nothing",
         68,
         8,
         32,
         {{0xB001, 4}, {0xB400, 4}},
         kFirstAndLast16k,
         C8(0)},
        {"masks the 2 KB bank",
         68,
         8,
         16,
         {{0x8000, 0x41}},
         kFirstAndLast16k,
         Chr{2, 3, 2, 3, 4, 5, 6, 7}},
    });
}

// A nametable byte as the game reads it back through $2006/$2007.
uint8_t ReadVideo(Console& c, uint16_t address) {
    WriteBus(c, 0x2006, static_cast<uint8_t>(address >> 8));
    WriteBus(c, 0x2006, static_cast<uint8_t>(address));
    ReadBus(c, 0x2007);  // the first read returns the buffer
    return ReadBus(c, 0x2007);
}

TEST(Sunsoft4, NametablesFromChrRom) {
    struct Case {
        uint8_t control;
        std::array<int, 4> pieces;  // 1 KB CHR piece at $2000, $2400, $2800, $2C00
    } cases[] = {
        {0x10, {128, 129, 128, 129}},
        {0x11, {128, 128, 129, 129}},
        {0x12, {128, 128, 128, 128}},
        {0x13, {129, 129, 129, 129}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(int(k.control));
        auto c = PowerUpBoard(68, 8, 32);
        uint8_t* before = c->ppu.pageTable[12];
        WriteAll(*c, {{0xC000, 0}, {0xD000, 1}, {0xE000, k.control}});
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c->ppu.pageTable[8 + i], c->cart.chr + k.pieces[i] * 1024) << i;
            EXPECT_EQ(ReadVideo(*c, static_cast<uint16_t>(0x2000 + 0x400 * i)), k.pieces[i]);
        }
        EXPECT_EQ(c->ppu.pageTable[12], before);  // $3000 keeps its page
    }
    // Back to nametable RAM with the mirroring of bits 0-1.
    auto c = PowerUpBoard(68, 8, 32);
    WriteAll(*c, {{0xE000, 0x10}, {0xE000, 0x01}});
    EXPECT_EQ(c->ppu.state.mirroringMode, kMirrorHorizontal);
    EXPECT_EQ(c->ppu.pageTable[8], c->ppu.state.nametableRam.data());
    EXPECT_EQ(c->ppu.pageTable[10], c->ppu.state.nametableRam.data() + 0x400);
    // A page number past a small CHR ROM wraps inside it.
    auto small = PowerUpBoard(68, 8, 16);
    WriteAll(*small, {{0xC000, 5}, {0xE000, 0x12}});
    EXPECT_EQ(small->ppu.pageTable[8], small->cart.chr + 5 * 1024);
    // The state fix-up rebuilds the CHR ROM nametables from the registers.
    small->ppu.pageTable[8] = small->ppu.state.nametableRam.data();
    small->board.stateFixup(*small);
    EXPECT_EQ(small->ppu.pageTable[8], small->cart.chr + 5 * 1024);
}

TEST(Fme7, MapsItsTable) {
    RunBoardCases({
        {"power-up", 69, 8, 16, {}, Prg{0, 1, 2, 15}, C8(0)},
        {"commands 9-11",
         69,
         8,
         16,
         {{0x8000, 9}, {0xA000, 3}, {0x8000, 10}, {0xA000, 4}, {0x8000, 11}, {0xA000, 5}},
         Prg{3, 4, 5, 15},
         C8(0)},
        {"command takes four bits, bank the 8 KB mask",
         69,
         8,
         16,
         {{0x8000, 0x19}, {0xA000, 0x13}},
         Prg{3, 1, 2, 15},
         C8(0)},
        {"registers decode exact addresses",
         69,
         8,
         16,
         {{0x8001, 9}, {0xA001, 3}, {0xA000, 20}},
         Prg{0, 1, 2, 15},
         Chr{20, 1, 2, 3, 4, 5, 6, 7}},
        {"commands 0-7: 1 KB pages",
         69,
         8,
         16,
         {{0x8000, 0}, {0xA000, 10}, {0x8000, 3}, {0xA000, 13}, {0x8000, 7}, {0xA000, 130}},
         Prg{0, 1, 2, 15},
         Chr{10, 1, 2, 13, 4, 5, 6, 2}},
    });
}

TEST(Fme7, Command8MapsRomOrSaveRamAt6000) {
    struct Case {
        const char* name;
        std::vector<uint8_t> values;
        int expected;  // 8 KB piece at $6000, or -1 for save RAM
    } cases[] = {
        {"power-up: save RAM", {}, -1},           {"bit 6 clear: ROM", {3}, 3},
        {"ROM bank masked", {0x93}, 3},           {"bits 6 and 7: save RAM", {3, 0xC0}, -1},
        {"bit 6 alone: no change", {3, 0x40}, 3}, {"bit 6 alone after save RAM", {0x40}, -1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = PowerUpBoard(69, 8, 8);
        c->cart.saveRam[0] = 0xA5;
        WriteBus(*c, 0x8000, 8);
        for (uint8_t v : k.values) WriteBus(*c, 0xA000, v);
        EXPECT_EQ(ReadBus(*c, 0x6000), k.expected < 0 ? 0xA5 : k.expected);
        // A state load points $6000 at save RAM; the fix-up puts back what command 8 chose.
        c->bankTable[3] = c->cart.saveRam.data();
        c->board.stateFixup(*c);
        EXPECT_EQ(ReadBus(*c, 0x6000), k.expected < 0 ? 0xA5 : k.expected);
    }
}

struct Fme7IrqCase {
    const char* name;
    uint32_t region;
    uint8_t control;
    int counter;
    std::string pattern;
};

TEST(Fme7, CounterRunsOutOncePerEnabling) {
    const Fme7IrqCase cases[] = {
        {"300 on NTSC: third line", 0, 0x81, 300, "..I......."},
        {"213 on NTSC: second line", 0, 0x81, 213, ".I........"},
        {"213 on PAL: third line", 1, 0x81, 213, "..I......."},
        {"212 on PAL: reaching 0 counts", 1, 0x01, 212, ".I........"},
        {"disabled", 0, 0x00, 100, ".........."},
    };
    for (const Fme7IrqCase& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = PowerUpBoard(69, 8, 8);
        c->cart.region = k.region;
        WriteAll(*c, {{0x8000, 14},
                      {0xA000, static_cast<uint8_t>(k.counter)},
                      {0x8000, 15},
                      {0xA000, static_cast<uint8_t>(k.counter >> 8)},
                      {0x8000, 13},
                      {0xA000, k.control}});
        EXPECT_EQ(Field32(*c, kFme7IrqCounter), uint32_t(k.counter));
        std::string pattern;
        for (int line = 0; line < 10; ++line) pattern += HookRaisesIrq(*c) ? 'I' : '.';
        EXPECT_EQ(pattern, k.pattern);
        if (k.control) {
            EXPECT_EQ(Field32(*c, kFme7IrqControl), 0u);
            EXPECT_EQ(Field32(*c, kFme7IrqCounter), 65535u);
        }
    }
}

TEST(Fme7, CounterBytesKeepTheOtherByte) {
    auto c = PowerUpBoard(69, 8, 8);
    WriteAll(*c, {{0x8000, 14}, {0xA000, 0x34}, {0x8000, 15}, {0xA000, 0x12}});
    EXPECT_EQ(Field32(*c, kFme7IrqCounter), 0x1234u);
    WriteAll(*c, {{0xA000, 0x56}});
    EXPECT_EQ(Field32(*c, kFme7IrqCounter), 0x5634u);
    WriteAll(*c, {{0x8000, 14}, {0xA000, 0x78}});
    EXPECT_EQ(Field32(*c, kFme7IrqCounter), 0x5678u);
    EXPECT_EQ(c->board.registers[kFme7Command], 14);
}

TEST(IremG101, MapsItsTable) {
    RunBoardCases({
        {"power-up", 32, 8, 16, {}, kFirstAndLast16k, C8(0)},
        {"prg0 at $8000", 32, 8, 16, {{0x8000, 3}}, Prg{3, 1, 14, 15}, C8(0)},
        {"decodes A12-A15", 32, 8, 16, {{0x8FFF, 4}}, Prg{4, 1, 14, 15}, C8(0)},
        {"mode 2 swaps $8000 and $C000",
         32,
         8,
         16,
         {{0x8000, 3}, {0x9000, 2}},
         Prg{14, 1, 3, 15},
         C8(0)},
        {"prg0 goes to $C000 in mode 2",
         32,
         8,
         16,
         {{0x9000, 2}, {0x8000, 5}},
         Prg{14, 1, 5, 15},
         C8(0)},
        {"$A000", 32, 8, 16, {{0xA000, 5}}, Prg{0, 5, 14, 15}, C8(0)},
        {"PRG size not a power of two wraps", 32, 6, 16, {{0x9000, 2}}, Prg{2, 1, 0, 11}, C8(0)},
        {"1 KB pages at $B000-$B007",
         32,
         8,
         16,
         {{0xB000, 10}, {0xB007, 17}, {0xB00B, 12}},
         kFirstAndLast16k,
         Chr{10, 1, 2, 12, 4, 5, 6, 17}},
        {"without CHR ROM keeps CHR RAM", 32, 8, 0, {{0xB000, 3}}, kFirstAndLast16k, ChrRam()},
    });
}

TEST(SunsoftIrem, SetMirroringAsTheirRegistersSay) {
    RunMirroringCases({
        {"Sunsoft 4 keeps the header's mode until written", 68, 1, {}, kMirrorVertical},
        {"Sunsoft 4 0: vertical", 68, 0, {{0xE000, 0}}, kMirrorVertical},
        {"Sunsoft 4 1: horizontal", 68, 1, {{0xE000, 1}}, kMirrorHorizontal},
        {"Sunsoft 4 3: single upper", 68, 0, {{0xE000, 3}}, kMirrorSingleUpper},
        {"FME-7 command 12: 0 vertical", 69, 0, {{0x8000, 12}, {0xA000, 0}}, kMirrorVertical},
        {"FME-7 command 12: 1 horizontal",
         69,
         1,
         {{0x8000, 12}, {0xA000, 0x05}},
         kMirrorHorizontal},
        {"FME-7 command 12: 2 single lower",
         69,
         0,
         {{0x8000, 12}, {0xA000, 2}},
         kMirrorSingleLower},
        {"G-101 bit 0 clear: horizontal", 32, 1, {{0x9000, 2}}, kMirrorHorizontal},
        {"G-101 bit 0 set: vertical", 32, 0, {{0x9000, 1}}, kMirrorVertical},
        {"four screens stay", 69, 8, {{0x8000, 12}, {0xA000, 3}}, kMirrorFourScreen},
        {"four screens stay on Sunsoft 4", 68, 8, {{0xE000, 0x10}}, kMirrorFourScreen},
    });
}

TEST(SunsoftIrem, ResetRestoresPowerUpValues) {
    auto fme7 = PowerUpBoard(69, 8, 8);
    WriteAll(*fme7,
             {{0x8000, 9}, {0xA000, 5}, {0x8000, 8}, {0xA000, 1}, {0x8000, 13}, {0xA000, 1}});
    PowerUp(*fme7, kReset);
    ExpectBanks(*fme7, Prg{0, 1, 2, 15}, C8(0));
    EXPECT_EQ(fme7->bankTable[3], fme7->cart.saveRam.data());
    for (int i = 0; i < 14; ++i) EXPECT_EQ(fme7->board.registers[i], 0) << i;

    auto g101 = PowerUpBoard(32, 8, 8);
    WriteAll(*g101, {{0x8000, 3}, {0x9000, 2}});
    PowerUp(*g101, kReset);
    ExpectBanks(*g101, kFirstAndLast16k, C8(0));
    WriteBus(*g101, 0x9000, 2);  // the first write after reset starts from prg0 = 0
    ExpectBanks(*g101, Prg{14, 1, 0, 15}, C8(0));
}

}  // namespace
}  // namespace quil
