// The Konami boards (mappers 21, 23, 24, 25, 26, 75, 85) through what the CPU reads and what the
// pattern pages show, their mirroring registers, their interrupt counters step by step and the
// VRC6 sound registers as the sound unit receives them.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "boards/board_test_support.h"
#include "boards/konami_misc.h"
#include "boards/vrc2_vrc4.h"
#include "boards/vrc6.h"
#include "core/bus.h"
#include "ppu/ppu.h"

namespace quil {
namespace {

using namespace test;

const Prg kVrc4PowerUp = {12, 13, 14, 15};  // the last 32 KB of a 128 KB image

TEST(Vrc2Vrc4, MapsItsTableThroughEachWiring) {
    RunBoardCases({
        {"VRC4A power-up: last 32 KB", 21, 8, 16, {}, kVrc4PowerUp, C8(0)},
        {"VRC4A 16 KB image", 21, 1, 16, {}, Prg{0, 1, 0, 1}, C8(0)},
        {"VRC4A $8000", 21, 8, 16, {{0x8000, 3}}, Prg{3, 13, 14, 15}, C8(0)},
        {"VRC4A $A000", 21, 8, 16, {{0xA000, 5}}, Prg{12, 5, 14, 15}, C8(0)},
        {"VRC4A masks the PRG bank", 21, 8, 16, {{0x8000, 0x13}}, Prg{3, 13, 14, 15}, C8(0)},
        {"VRC4A decodes exact addresses", 21, 8, 16, {{0x8001, 3}}, kVrc4PowerUp, C8(0)},
        {"VRC4A CHR low and high by A1/A2",
         21,
         8,
         16,
         {{0xB000, 5}, {0xB002, 1}, {0xB004, 9}, {0xB006, 2}},
         kVrc4PowerUp,
         Chr{0x15, 0x29, 2, 3, 4, 5, 6, 7}},
        {"VRC4A CHR by A6/A7",
         21,
         8,
         16,
         {{0xB000, 5}, {0xB040, 1}, {0xB080, 9}, {0xB0C0, 2}},
         kVrc4PowerUp,
         Chr{0x15, 0x29, 2, 3, 4, 5, 6, 7}},
        {"VRC4A every page",
         21,
         8,
         16,
         {{0xC000, 0x0A},
          {0xC004, 0x0B},
          {0xD000, 0x0C},
          {0xD004, 0x0D},
          {0xE000, 0x0E},
          {0xE004, 0x0F},
          {0xE006, 0x07}},
         kVrc4PowerUp,
         Chr{0, 1, 10, 11, 12, 13, 14, 0x7F}},
        {"VRC4A high bits are three",
         21,
         8,
         16,
         {{0xB002, 0xFF}},
         kVrc4PowerUp,
         Chr{0x70, 1, 2, 3, 4, 5, 6, 7}},
        {"VRC4A CHR wraps by the real count",
         21,
         8,
         3,
         {{0xB000, 0x0F}, {0xB002, 0x01}},
         kVrc4PowerUp,
         Chr{7, 1, 2, 3, 4, 5, 6, 7}},
        {"VRC4A without CHR ROM keeps CHR RAM", 21, 8, 0, {{0xB000, 3}}, kVrc4PowerUp, ChrRam()},
        {"VRC2B $8FFF is $8000", 23, 8, 16, {{0x8FFF, 3}}, Prg{3, 13, 14, 15}, C8(0)},
        {"VRC2B $AFFF is $A000", 23, 8, 16, {{0xAFFF, 5}}, Prg{12, 5, 14, 15}, C8(0)},
        {"VRC2B CHR by A0/A1",
         23,
         8,
         16,
         {{0xB000, 5}, {0xB001, 1}, {0xB002, 9}, {0xB003, 2}},
         kVrc4PowerUp,
         Chr{0x15, 0x29, 2, 3, 4, 5, 6, 7}},
        {"VRC2B CHR by A2/A3",
         23,
         8,
         16,
         {{0xB000, 5}, {0xB004, 1}, {0xB008, 9}, {0xB00C, 2}},
         kVrc4PowerUp,
         Chr{0x15, 0x29, 2, 3, 4, 5, 6, 7}},
        {"VRC4B CHR: A0 is bit 2, A2 dropped",
         25,
         8,
         16,
         {{0xB004, 5}, {0xB002, 1}, {0xB001, 9}, {0xB003, 2}},
         kVrc4PowerUp,
         Chr{0x15, 0x29, 2, 3, 4, 5, 6, 7}},
        {"VRC4B $A000", 25, 8, 16, {{0xA004, 6}}, Prg{12, 6, 14, 15}, C8(0)},
    });
}

TEST(Vrc2Vrc4, AddressTranslations) {
    struct Case {
        uint16_t (*translate)(uint16_t);
        uint16_t in, out;
    } cases[] = {
        {Vrc4aAddress, 0xB040, 0xB002}, {Vrc4aAddress, 0xB002, 0xB002},
        {Vrc4aAddress, 0xB080, 0xB004}, {Vrc4aAddress, 0xF0C0, 0xF006},
        {Vrc4aAddress, 0x9001, 0x9001}, {Vrc2bAddress, 0x8FFF, 0x8000},
        {Vrc2bAddress, 0xAFFF, 0xA000}, {Vrc2bAddress, 0x9008, 0x9004},
        {Vrc2bAddress, 0xB00C, 0xB006}, {Vrc2bAddress, 0xF003, 0xF006},
        {Vrc4bAddress, 0xB001, 0xB004}, {Vrc4bAddress, 0xB004, 0xB000},
        {Vrc4bAddress, 0xF003, 0xF006}, {Vrc6bAddress, 0x9001, 0x9002},
        {Vrc6bAddress, 0x9002, 0x9001}, {Vrc6bAddress, 0xB003, 0xB003},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(k.translate(k.in), k.out) << std::hex << k.in;
    }
}

TEST(Vrc6, MapsItsTable) {
    RunBoardCases({
        {"VRC6 power-up", 24, 8, 16, {}, Prg{0, 1, 14, 15}, C8(0)},
        {"VRC6 16 KB at $8000", 24, 8, 16, {{0x8000, 2}}, Prg{4, 5, 14, 15}, C8(0)},
        {"VRC6 masks the 16 KB bank", 24, 8, 16, {{0x8000, 0x0B}}, Prg{6, 7, 14, 15}, C8(0)},
        {"VRC6 8 KB at $C000", 24, 8, 16, {{0xC000, 3}}, Prg{0, 1, 3, 15}, C8(0)},
        {"VRC6 decodes exact addresses",
         24,
         8,
         16,
         {{0x8001, 2}, {0xC004, 3}},
         Prg{0, 1, 14, 15},
         C8(0)},
        {"VRC6 1 KB pages",
         24,
         8,
         16,
         {{0xD000, 10},
          {0xD001, 11},
          {0xD002, 12},
          {0xD003, 13},
          {0xE000, 20},
          {0xE001, 21},
          {0xE002, 22},
          {0xE003, 129}},
         Prg{0, 1, 14, 15},
         Chr{10, 11, 12, 13, 20, 21, 22, 1}},
        {"VRC6B swaps A0 and A1",
         26,
         8,
         16,
         {{0xD001, 10}, {0xD002, 11}, {0xE001, 20}},
         Prg{0, 1, 14, 15},
         Chr{0, 11, 10, 3, 4, 5, 20, 7}},
        {"VRC6B PRG", 26, 8, 16, {{0x8000, 1}, {0xC000, 9}}, Prg{2, 3, 9, 15}, C8(0)},
    });
}

TEST(KonamiMisc, MapsItsTable) {
    RunBoardCases({
        {"mapper 75 power-up", 75, 8, 16, {}, Prg{0, 1, 2, 15}, C8(0)},
        {"mapper 75 three 8 KB windows",
         75,
         8,
         16,
         {{0x8000, 3}, {0xA000, 4}, {0xC000, 5}},
         Prg{3, 4, 5, 15},
         C8(0)},
        {"mapper 75 decodes A12-A15 only",
         75,
         8,
         16,
         {{0x8FFF, 6}, {0xCABC, 0x17}},
         Prg{6, 1, 7, 15},
         C8(0)},
        {"mapper 75 ignores $B000 and $D000",
         75,
         8,
         16,
         {{0xB000, 3}, {0xD000, 3}},
         Prg{0, 1, 2, 15},
         C8(0)},
        {"mapper 75 4 KB halves",
         75,
         8,
         16,
         {{0xE000, 2}, {0xF000, 3}},
         Prg{0, 1, 2, 15},
         C4(2, 3)},
        {"mapper 75 fifth bits from $9000",
         75,
         8,
         16,
         {{0xE000, 2}, {0xF000, 3}, {0x9000, 6}},
         Prg{0, 1, 2, 15},
         C4(18, 19)},
        {"mapper 75 low registers keep four bits",
         75,
         8,
         16,
         {{0x9000, 2}, {0xE000, 0x12}},
         Prg{0, 1, 2, 15},
         C4(18, 0)},
        {"mapper 85 power-up: last 32 KB", 85, 8, 16, {}, kVrc4PowerUp, C8(0)},
        {"mapper 85 three 8 KB windows",
         85,
         8,
         16,
         {{0x8000, 1}, {0x8008, 2}, {0x9000, 3}},
         Prg{1, 2, 3, 15},
         C8(0)},
        {"mapper 85 $8010 is $8008", 85, 8, 16, {{0x8010, 4}}, Prg{12, 4, 14, 15}, C8(0)},
        {"mapper 85 1 KB pages",
         85,
         8,
         16,
         {{0xA000, 10},
          {0xA008, 11},
          {0xB000, 12},
          {0xB010, 13},
          {0xC000, 14},
          {0xC008, 15},
          {0xD000, 16},
          {0xD010, 17}},
         kVrc4PowerUp,
         Chr{10, 11, 12, 13, 14, 15, 16, 17}},
        {"mapper 85 decodes exact addresses",
         85,
         8,
         16,
         {{0xA001, 9}, {0x8001, 9}},
         kVrc4PowerUp,
         C8(0)},
        {"mapper 85 pages of CHR RAM",
         85,
         8,
         0,
         {{0xA008, 3}, {0xD000, 9}},
         kVrc4PowerUp,
         Chr{RamBlock(0), RamBlock(3), RamBlock(2), RamBlock(3), RamBlock(4), RamBlock(5),
             RamBlock(1), RamBlock(7)}},
    });
}

TEST(KonamiBoards, SetMirroringAsTheirRegistersSay) {
    RunMirroringCases({
        {"VRC4A keeps the header's mode until written", 21, 1, {}, kMirrorVertical},
        {"VRC4A 0: vertical", 21, 0, {{0x9000, 0}}, kMirrorVertical},
        {"VRC4A 1: horizontal", 21, 1, {{0x9000, 0xFD}}, kMirrorHorizontal},
        {"VRC4A 2: single lower", 21, 0, {{0x9000, 2}}, kMirrorSingleLower},
        {"VRC4A 3: single upper", 21, 0, {{0x9000, 3}}, kMirrorSingleUpper},
        {"VRC2B $9008 is ignored", 23, 1, {{0x9008, 1}}, kMirrorVertical},
        {"VRC4B $9000", 25, 0, {{0x9000, 2}}, kMirrorSingleLower},
        {"VRC6 $A0: vertical, bit 7 ignored", 24, 0, {{0xB003, 0xA0}}, kMirrorVertical},
        {"VRC6 $00 changes nothing", 24, 1, {{0xB003, 0x00}}, kMirrorVertical},
        {"VRC6 $24: horizontal", 24, 1, {{0xB003, 0x24}}, kMirrorHorizontal},
        {"VRC6 $04: single lower", 24, 0, {{0xB003, 0x04}}, kMirrorSingleLower},
        {"VRC6 $28: single lower", 24, 0, {{0xB003, 0x28}}, kMirrorSingleLower},
        {"VRC6 $08: single upper", 24, 0, {{0xB003, 0x08}}, kMirrorSingleUpper},
        {"VRC6 $2C: single upper", 24, 0, {{0xB003, 0x2C}}, kMirrorSingleUpper},
        {"VRC6B $B003", 26, 1, {{0xB003, 0x24}}, kMirrorHorizontal},
        {"mapper 75 bit 0 clear: vertical", 75, 0, {{0x9000, 0}}, kMirrorVertical},
        {"mapper 75 bit 0 set: horizontal", 75, 1, {{0x9FFF, 1}}, kMirrorHorizontal},
        {"mapper 85 $E000", 85, 0, {{0xE000, 3}}, kMirrorSingleUpper},
        {"mapper 85 $E000 0: vertical", 85, 0, {{0xE000, 0}}, kMirrorVertical},
        {"four screens stay", 21, 8, {{0x9000, 2}}, kMirrorFourScreen},
    });
}

// The writes that set the latch to $FE and enable the counter with the enable-after-acknowledge
// bit, and the acknowledge address, for each board's wiring.
struct IrqWiring {
    const char* name;
    uint32_t mapper;
    std::vector<Write> latchFeEnable;
    uint16_t acknowledge;
    uint16_t control;
    int base;  // offset of the control field
};

const std::vector<IrqWiring>& Wirings() {
    static const std::vector<IrqWiring> wirings = {
        {"VRC4A", 21, {{0xF000, 0x3E}, {0xF002, 0x5F}, {0xF004, 3}}, 0xF006, 0xF004, 32},
        {"VRC4A by A6/A7", 21, {{0xF000, 0x0E}, {0xF040, 0x0F}, {0xF080, 3}}, 0xF0C0, 0xF080, 32},
        {"VRC2B", 23, {{0xF000, 0x0E}, {0xF001, 0x0F}, {0xF002, 3}}, 0xF003, 0xF002, 32},
        {"VRC4B", 25, {{0xF000, 0x0E}, {0xF002, 0x0F}, {0xF001, 3}}, 0xF003, 0xF001, 32},
        {"VRC6", 24, {{0xF000, 0xFE}, {0xF001, 3}}, 0xF002, 0xF001, 0},
        {"VRC6B", 26, {{0xF000, 0xFE}, {0xF002, 3}}, 0xF001, 0xF002, 0},
        {"mapper 85", 85, {{0xE008, 0xFE}, {0xF000, 3}}, 0xF010, 0xF000, 0},
    };
    return wirings;
}

TEST(KonamiIrq, LatchFeGivesAnInterruptEveryThirdScanline) {
    for (const IrqWiring& w : Wirings()) {
        SCOPED_TRACE(w.name);
        auto c = PowerUpBoard(w.mapper, 8, 8);
        WriteAll(*c, w.latchFeEnable);
        EXPECT_EQ(Field32(*c, w.base + 4), 0xFEu);  // latch
        EXPECT_EQ(Field32(*c, w.base + 8), 0xFEu);  // counter loaded by the enable
        std::string pattern;
        for (int line = 0; line < 12; ++line) pattern += HookRaisesIrq(*c) ? 'I' : '.';
        EXPECT_EQ(pattern, "..I..I..I..I");
    }
}

TEST(KonamiIrq, AcknowledgeKeepsOrStopsTheCounter) {
    for (const IrqWiring& w : Wirings()) {
        SCOPED_TRACE(w.name);
        auto c = PowerUpBoard(w.mapper, 8, 8);
        WriteAll(*c, w.latchFeEnable);
        for (int line = 0; line < 3; ++line) HookRaisesIrq(*c);
        // Enable-after-acknowledge set: the counter keeps running.
        WriteBus(*c, w.acknowledge, 0);
        int raised = 0;
        for (int line = 0; line < 9; ++line) raised += HookRaisesIrq(*c);
        EXPECT_GE(raised, 2);
        // Enabled without it: the acknowledge stops the counter.
        WriteBus(*c, w.control, 2);
        WriteBus(*c, w.acknowledge, 0);
        EXPECT_EQ(Field32(*c, w.base), 0u);
        for (int line = 0; line < 600; ++line) ASSERT_FALSE(HookRaisesIrq(*c));
        // Disabled from the start: nothing ever comes.
        WriteBus(*c, w.control, 0);
        for (int line = 0; line < 600; ++line) ASSERT_FALSE(HookRaisesIrq(*c));
    }
}

TEST(KonamiIrq, InterruptRaisedWhileMaskedIsLost) {
    auto c = PowerUpBoard(21, 8, 8);
    WriteAll(*c, Wirings()[0].latchFeEnable);
    HookRaisesIrq(*c);
    HookRaisesIrq(*c);
    c->cpu.P = 0x24;  // I set
    c->cpu.PC = 0x1234;
    c->board.scanlineHook(*c);
    EXPECT_EQ(c->cpu.PC, 0x1234u);
    EXPECT_EQ(Field32(*c, 40), 0xFEu);  // reloaded all the same
    EXPECT_FALSE(HookRaisesIrq(*c));    // nothing was kept pending
}

TEST(Vrc6Irq, AcknowledgeClocksTheCounterOnce) {
    // Counter at 255 after enabling with latch 255; one line brings it to 256, and the
    // acknowledge's own clock then raises the interrupt at once.
    auto c = PowerUpBoard(24, 8, 8);
    WriteAll(*c, {{0xF000, 0xFF}, {0xF001, 3}});
    EXPECT_FALSE(HookRaisesIrq(*c));
    EXPECT_EQ(Field32(*c, 8), 256u);
    c->cpu.P = 0x20;
    c->cpu.PC = 0x1234;
    WriteBus(*c, 0xF002, 0);
    EXPECT_NE(c->cpu.PC, 0x1234u);
    EXPECT_EQ(Field32(*c, 8), 0xFFu);
    // The VRC2/VRC4 acknowledge does not clock.
    auto v = PowerUpBoard(21, 8, 8);
    WriteAll(*v, {{0xF000, 0x0F}, {0xF002, 0x0F}, {0xF004, 3}});
    EXPECT_FALSE(HookRaisesIrq(*v));
    v->cpu.P = 0x20;
    v->cpu.PC = 0x1234;
    WriteBus(*v, 0xF006, 0);
    EXPECT_EQ(v->cpu.PC, 0x1234u);
    EXPECT_EQ(Field32(*v, 40), 256u);
}

TEST(Vrc6Sound, RegistersReachTheSoundUnitAndTheBlock) {
    auto c = PowerUpBoard(24, 8, 8);
    WriteAll(*c, {{0x9000, 0x7F},
                  {0x9001, 0x34},
                  {0x9002, 0x82},
                  {0xA000, 0x1A},
                  {0xA002, 0x80},
                  {0xB000, 0x2A},
                  {0xB001, 0x56},
                  {0xB002, 0x81},
                  {0x9003, 0x55}});
    EXPECT_EQ(c->apu.vrc6.pulse[0].registers, 0x82347Fu);
    EXPECT_EQ(c->apu.vrc6.pulse[1].registers, 0x80001Au);
    EXPECT_EQ(c->apu.vrc6.saw.registers, 0x81562Au);
    EXPECT_EQ(Field32(*c, kVrc6Pulse1), 0x82347Fu);
    EXPECT_EQ(Field32(*c, kVrc6Pulse2), 0x80001Au);
    EXPECT_EQ(Field32(*c, kVrc6Saw), 0x81562Au);

    // VRC6B: $9001 is the period low byte's neighbour, $9002.
    auto b = PowerUpBoard(26, 8, 8);
    WriteAll(*b, {{0x9001, 0x8F}, {0x9002, 0x40}});
    EXPECT_EQ(b->apu.vrc6.pulse[0].registers, 0x8F4000u);

    // The scanline hook keeps the channels' running fields in the block; a reset silences all.
    c->apu.vrc6.pulse[1].phase = 0x123456;
    c->apu.vrc6.saw.step = 5;
    c->apu.vrc6.saw.countdown = 12.5f;
    c->board.scanlineHook(*c);
    EXPECT_EQ(Field32(*c, kVrc6Pulse2 + 4), 0x123456u);
    EXPECT_EQ(Field32(*c, kVrc6Saw + 8), 5u);
    EXPECT_EQ(Field32(*c, kVrc6Saw + 12), 0x41480000u);  // 12.5f
    PowerUp(*c, kReset);
    EXPECT_EQ(c->apu.vrc6.pulse[0].registers, 0u);
    EXPECT_EQ(c->apu.vrc6.saw.step, 0u);
    for (int i = 0; i < kVrc6BlockSize; ++i) EXPECT_EQ(c->board.registers[i], 0) << i;
}

TEST(Vrc6Sound, StateFixupBringsTheChannelsBackAndRefusesDamagedFields) {
    auto c = PowerUpBoard(24, 8, 8);
    WriteAll(*c, {{0x9000, 0x7F}, {0x9002, 0x82}});
    c->apu.vrc6.pulse[0].phase = 0x1F0000;
    c->apu.vrc6.saw.countdown = 30.0f;
    c->board.scanlineHook(*c);
    const auto saved = c->board.registers;
    c->apu.vrc6 = Vrc6Channels{};
    c->board.registers = saved;
    ASSERT_NE(c->board.stateFixup, nullptr);
    c->board.stateFixup(*c);
    EXPECT_EQ(c->apu.vrc6.pulse[0].registers, 0x82007Fu);
    EXPECT_EQ(c->apu.vrc6.pulse[0].phase, 0x1F0000u);
    EXPECT_EQ(c->apu.vrc6.saw.countdown, 30.0f);
    EXPECT_EQ(c->bankTable[3], c->cart.saveRam.data());

    // Damaged fields: phase past 32 steps, step past 6, a countdown that is not a number.
    for (int i = 12; i < kVrc6BlockSize; ++i) c->board.registers[i] = 0xFF;
    c->board.stateFixup(*c);
    EXPECT_LT(c->apu.vrc6.pulse[0].phase, 0x200000u);
    EXPECT_LT(c->apu.vrc6.saw.step, 7u);
    EXPECT_EQ(c->apu.vrc6.saw.countdown, 0.0f);
}

TEST(KonamiBoards, ResetRestoresPowerUpValues) {
    struct Case {
        uint32_t mapper;
        std::vector<Write> writes;
        Prg prg;
        int firstField, fieldBytes;
    } cases[] = {
        {21, {{0x8000, 3}, {0xB000, 5}, {0xF000, 3}, {0xF004, 2}}, kVrc4PowerUp, 32, 12},
        {24, {{0x8000, 3}, {0xF000, 9}, {0xF001, 2}, {0x9000, 5}}, Prg{0, 1, 14, 15}, 0, 44},
        {75, {{0x8000, 3}, {0x9000, 7}, {0xE000, 3}}, Prg{0, 1, 2, 15}, 0, 3},
        {85, {{0x8000, 3}, {0xE008, 9}, {0xF000, 2}}, kVrc4PowerUp, 0, 12},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.mapper);
        auto c = PowerUpBoard(k.mapper, 8, 16);
        WriteAll(*c, k.writes);
        PowerUp(*c, kReset);
        ExpectBanks(*c, k.prg, C8(0));
        for (int i = k.firstField; i < k.firstField + k.fieldBytes; ++i) {
            EXPECT_EQ(c->board.registers[i], 0) << i;
        }
        if (k.mapper == 21) {
            for (int p = 0; p < 8; ++p) EXPECT_EQ(Field32(*c, 4 * p), uint32_t(p));
        }
    }
}

}  // namespace
}  // namespace quil
