// MMC1, checked through what the CPU reads at $8000-$FFFF and what the pattern pages show, on
// generated images whose every 8 KB PRG piece holds its own 8 KB number and every 1 KB CHR
// piece its own 1 KB number. Registers are loaded the way games load them: five serial writes.
#include "boards/mmc1.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "boards/board_test_support.h"
#include "core/battery_ram.h"
#include "core/bus.h"
#include "core/cartridge.h"
#include "core/power_up.h"
#include "core/state_serializer.h"
#include "ppu/ppu.h"
#include "support/cartridge_fixtures.h"
#include "support/state_rig.h"

namespace quil {
namespace {

using Prg = std::array<int, 2>;  // 16 KB bank at $8000 and at $C000
using Chr = std::array<int, 2>;  // 4 KB bank at $0000 and at $1000; {-1, -1} = CHR RAM
const Chr kChrRam = {-1, -1};

struct Write {
    uint16_t address;
    uint8_t value;
};
using Writes = std::vector<Write>;

// The five serial writes that load value into the register decoded at address.
Writes Load(uint16_t address, uint8_t value) {
    Writes writes;
    for (int bit = 0; bit < 5; ++bit)
        writes.push_back({address, static_cast<uint8_t>(value >> bit)});
    return writes;
}
Writes operator+(Writes a, const Writes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
const uint16_t kControl = 0x8000, kChr0 = 0xA000, kChr1 = 0xC000, kPrgReg = 0xE000;

std::unique_ptr<Console> PowerUpMmc1(uint32_t prgBanks, uint32_t chrBanks, uint8_t byte6 = 0) {
    return test::PowerUpBoard(1, prgBanks, chrBanks, byte6);
}

void ExpectBanks(Console& c, const Prg& prg, const Chr& chr) {
    for (int half = 0; half < 2; ++half) {
        for (int w = 0; w < 2; ++w) {
            const uint16_t address = static_cast<uint16_t>(0x8000 + half * 0x4000 + w * 0x2000);
            EXPECT_EQ(ReadBus(c, address), 2 * prg[half] + w) << "at $" << std::hex << address;
            EXPECT_EQ(c.bankTable[4 + 2 * half + w], c.cart.prg + (2 * prg[half] + w) * 0x2000);
        }
        for (int k = 0; k < 4; ++k) {
            const int page = 4 * half + k;
            if (chr[half] < 0) {
                EXPECT_EQ(c.ppu.pageTable[page], c.cart.chrRam.data() + page * 1024);
                EXPECT_EQ(c.ppu.patternPixels[page], c.cart.chrRamPixels.data() + page * 4096);
            } else {
                const int piece = 4 * chr[half] + k;
                EXPECT_EQ(c.ppu.pageTable[page], c.cart.chr + piece * 1024) << "page " << page;
                EXPECT_EQ(c.ppu.patternPixels[page], c.cart.chrCache.data() + piece * 4096);
            }
        }
    }
}

struct Case {
    const char* name;
    uint32_t prgBanks, chrBanks;
    Writes writes;
    Prg prg;
    Chr chr;
};

void RunCases(const std::vector<Case>& cases) {
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = PowerUpMmc1(k.prgBanks, k.chrBanks);
        for (const Write& w : k.writes) WriteBus(*c, w.address, w.value);
        ExpectBanks(*c, k.prg, k.chr);
    }
}

TEST(Mmc1, MapsPrgInItsThreeModes) {
    RunCases({
        {"power-up: bank 0 and the last bank", 8, 2, {}, {0, 7}, {0, 1}},
        {"power-up without CHR ROM", 8, 0, {}, {0, 7}, kChrRam},
        {"16 KB mode, last fixed: prg switches $8000", 8, 2, Load(kPrgReg, 3), {3, 7}, {0, 0}},
        {"16 KB mode, first fixed: prg switches $C000",
         8,
         2,
         Load(kControl, 0x08) + Load(kPrgReg, 3),
         {0, 3},
         {0, 1}},
        {"32 KB mode: bank and the one after it",
         8,
         2,
         Load(kControl, 0x00) + Load(kPrgReg, 2),
         {2, 3},
         {0, 1}},
        {"32 KB mode ignores bit 0 of prg",
         8,
         2,
         Load(kControl, 0x00) + Load(kPrgReg, 5),
         {4, 5},
         {0, 1}},
        {"32 KB mode with the odd last bank maps the last 32 KB",
         8,
         2,
         Load(kControl, 0x00) + Load(kPrgReg, 7),
         {6, 7},
         {0, 1}},
        {"prg is masked by the bank count", 4, 2, Load(kPrgReg, 6), {2, 3}, {0, 0}},
        {"with three banks the masked bank wraps by the real count",
         3,
         2,
         Load(kPrgReg, 3),
         {0, 2},
         {0, 0}},
    });
}

// Work RAM at $6000 as the CPU sees it: SNROM's enable on CHR bit 4, and the 16 KB (SOROM) and
// 32 KB (SXROM) of a NES 2.0 header banked by CHR bits 3 and 2-3.
TEST(Mmc1, WorkRamEnableAndBanks) {
    struct Case {
        const char* name;
        uint32_t prgBanks, chrBanks;
        uint8_t byte10;  // NES 2.0 PRG RAM sizes
        uint8_t chr0;
        int bank;  // 8 KB bank of board RAM at $6000; -1 save RAM; -2 nothing (disabled)
    };
    const Case cases[] = {
        {"SNROM, enabled", 8, 0, 0, 0x00, -1},
        {"SNROM, CHR bit 4 disables the RAM", 8, 0, 0, 0x10, -2},
        {"with CHR ROM bit 4 is a CHR bit", 8, 2, 0, 0x10, -1},
        {"512 KB: bit 4 is the outer PRG bank", 32, 0, 0, 0x10, -1},
        {"8 KB declared: save RAM", 8, 0, 0x70, 0x08, -1},
        {"SOROM 16 KB: CHR bit 3", 8, 0, 0x77, 0x08, 1},
        {"SOROM 16 KB: bank 0", 8, 0, 0x77, 0x04, 0},
        {"SXROM 32 KB: CHR bits 2-3", 32, 0, 0x90, 0x0C, 3},
        {"SXROM 32 KB: bank 1", 32, 0, 0x90, 0x04, 1},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = test::PoweredConsole({.mapper = 1,
                                       .prgBanks = k.prgBanks,
                                       .chrBanks = k.chrBanks,
                                       .nes2 = true,
                                       .byte10 = k.byte10});
        ASSERT_NE(c, nullptr);
        WriteBus(*c, 0x6000, 0x5A);  // power-up: the first bank (or save RAM) takes it
        for (const Write& w : Load(kChr0, k.chr0)) WriteBus(*c, w.address, w.value);
        WriteBus(*c, 0x7FFF, 0xA5);
        switch (k.bank) {
            case -2:
                EXPECT_EQ(ReadBus(*c, 0x6000), 0);
                EXPECT_EQ(ReadBus(*c, 0x7FFF), 0);
                EXPECT_EQ(c->cart.saveRam[0x1FFF], 0) << "a disabled RAM takes no writes";
                for (const Write& w : Load(kChr0, 0)) WriteBus(*c, w.address, w.value);
                EXPECT_EQ(ReadBus(*c, 0x6000), 0x5A) << "enabled again, with its contents";
                break;
            case -1:
                EXPECT_TRUE(c->cart.boardRam.empty());
                EXPECT_EQ(c->cart.saveRam[0x1FFF], 0xA5);
                EXPECT_EQ(ReadBus(*c, 0x6000), 0x5A);
                break;
            default:
                ASSERT_EQ(c->cart.boardRam.size(), k.byte10 == 0x77 ? 0x4000u : 0x8000u);
                EXPECT_EQ(c->cart.boardRam[k.bank * 0x2000 + 0x1FFF], 0xA5);
                EXPECT_EQ(c->cart.boardRam[0], 0x5A);
                EXPECT_EQ(ReadBus(*c, 0x7FFF), 0xA5);
                break;
        }
    }
}

// SXROM's 32 KB go into the battery file whole and come back from a state with their bank.
TEST(Mmc1, LargeWorkRamSurvivesAStateAndFillsTheBatteryFile) {
    auto c = test::PoweredConsole({.mapper = 1,
                                   .prgBanks = 32,
                                   .chrBanks = 0,
                                   .byte6Flags = 2,
                                   .nes2 = true,
                                   .byte10 = 0x90});
    ASSERT_NE(c, nullptr);
    for (const Write& w : Load(kChr0, 0x08)) WriteBus(*c, w.address, w.value);  // bank 2
    WriteBus(*c, 0x6123, 0x42);
    const std::vector<uint8_t> state = SaveStateToMemory(*c);
    WriteBus(*c, 0x6123, 0x00);
    for (const Write& w : Load(kChr0, 0x00)) WriteBus(*c, w.address, w.value);  // bank 0
    ASSERT_TRUE(LoadStateFromMemory(*c, state.data(), state.size()));
    EXPECT_EQ(ReadBus(*c, 0x6123), 0x42);
    EXPECT_EQ(c->bankTable[3], c->cart.boardRam.data() + 2 * 0x2000);
    EXPECT_EQ(BoardRamBytes(c->cart), 0x8000u);
}

TEST(Mmc1, MapsChrIn4kAnd8kUnits) {
    RunCases({
        {"4 KB mode", 2, 4, Load(kControl, 0x10) + Load(kChr0, 3) + Load(kChr1, 6), {0, 1}, {3, 6}},
        {"4 KB mode masks by the CHR size",
         2,
         4,
         Load(kControl, 0x10) + Load(kChr0, 9),
         {0, 1},
         {1, 0}},
        {"8 KB mode drops bit 0 of chr0",
         2,
         4,
         Load(kControl, 0x00) + Load(kChr0, 5),
         {0, 1},
         {4, 5}},
        {"8 KB mode ignores chr1", 2, 4, Load(kControl, 0x00) + Load(kChr1, 6), {0, 1}, {0, 1}},
        {"CHR RAM ignores the CHR registers",
         2,
         0,
         Load(kControl, 0x10) + Load(kChr0, 3) + Load(kChr1, 5),
         {0, 1},
         kChrRam},
    });
}

TEST(Mmc1, TakesTheOuterPrgBankFromTheChrRegisters) {
    RunCases({
        {"512 KB: chr0 bit 4 selects the second 256 KB",
         32,
         0,
         Load(kChr0, 0x10),
         {16, 31},
         kChrRam},
        {"512 KB: prg adds to the outer bank",
         32,
         0,
         Load(kChr0, 0x10) + Load(kPrgReg, 2),
         {18, 31},
         kChrRam},
        {"512 KB: fixed last bank of the first 256 KB", 32, 0, Load(kPrgReg, 2), {2, 15}, kChrRam},
        {"512 KB: first fixed at the outer bank's start",
         32,
         0,
         Load(kControl, 0x08) + Load(kChr0, 0x10) + Load(kPrgReg, 3),
         {16, 19},
         kChrRam},
        {"512 KB: chr1 plays no part",
         32,
         0,
         Load(kControl, 0x1C) + Load(kChr1, 0x10),
         {0, 15},
         kChrRam},
        {"512 KB with CHR ROM: chr0 also maps CHR",
         32,
         2,
         Load(kControl, 0x1C) + Load(kChr0, 0x11),
         {16, 31},
         {1, 0}},
        {"1 MB, 8 KB CHR mode: chr0 bit 4 selects the last 256 KB",
         64,
         0,
         Load(kControl, 0x0C) + Load(kChr0, 0x10) + Load(kPrgReg, 1),
         {49, 63},
         kChrRam},
        {"1 MB, 4 KB CHR mode: chr0 bit 4 is the low outer bit",
         64,
         0,
         Load(kControl, 0x1C) + Load(kChr0, 0x10),
         {16, 31},
         kChrRam},
        {"1 MB, 4 KB CHR mode: chr1 bit 4 is the high outer bit",
         64,
         0,
         Load(kControl, 0x1C) + Load(kChr1, 0x10),
         {32, 47},
         kChrRam},
        {"1 MB, 32 KB mode inside the outer bank",
         64,
         0,
         Load(kControl, 0x10) + Load(kChr0, 0x10) + Load(kChr1, 0x10) + Load(kPrgReg, 4),
         {52, 53},
         kChrRam},
    });
}

TEST(Mmc1, SerialProtocol) {
    RunCases({
        {"four bits change nothing yet",
         8,
         2,
         Writes{{kPrgReg, 1}, {kPrgReg, 1}, {kPrgReg, 0}, {kPrgReg, 0}},
         {0, 7},
         {0, 1}},
        {"only bit 0 of each write counts",
         8,
         2,
         Writes{{kPrgReg, 0x7F}, {kPrgReg, 0x7E}, {kPrgReg, 0x7F}, {kPrgReg, 0}, {kPrgReg, 0}},
         {5, 7},
         {0, 0}},
        {"a write to another register drops the bits collected",
         8,
         2,
         Writes{{kChr0, 1}, {kChr0, 1}, {kChr0, 1}, {kChr0, 1}} + Load(kPrgReg, 3),
         {3, 7},
         {0, 0}},
        {"the dropped sequence does not complete on the fifth write",
         8,
         2,
         Writes{{kChr0, 1},
                {kChr0, 1},
                {kChr0, 1},
                {kChr0, 1},
                {kPrgReg, 1},
                {kPrgReg, 1},
                {kPrgReg, 0},
                {kPrgReg, 0}},
         {0, 7},
         {0, 1}},
        {"any address of the register's 8 KB decodes it",
         8,
         2,
         Writes{{0xE000, 1}, {0xFFFF, 1}, {0xF123, 0}, {0xE001, 0}, {0xEFFF, 0}},
         {3, 7},
         {0, 0}},
        {"a reset write sets 16 KB mode with the last bank fixed",
         8,
         2,
         Load(kControl, 0x00) + Load(kPrgReg, 2) + Writes{{kPrgReg, 1}, {kPrgReg, 0x80}},
         {2, 7},
         {0, 1}},
        {"a reset write drops the bits collected",
         8,
         2,
         Writes{{kPrgReg, 1}, {kPrgReg, 1}, {kPrgReg, 0x80}} + Load(kPrgReg, 4),
         {4, 7},
         {0, 0}},
    });
}

TEST(Mmc1, RegisterBlockLayout) {
    auto c = PowerUpMmc1(8, 4);
    // control from bits 1,1,0,1,0: the first write lands in bit 0.
    for (uint8_t bit : {1, 1, 0, 1, 0}) WriteBus(*c, kControl, bit);
    EXPECT_EQ(test::Field32(*c, kMmc1Control), 0x0Bu);
    for (const Write& w : Load(kChr0, 0x15) + Load(kChr1, 0x0A) + Load(kPrgReg, 0x1E)) {
        WriteBus(*c, w.address, w.value);
    }
    WriteBus(*c, kPrgReg, 1);
    WriteBus(*c, kPrgReg, 1);
    const std::array<uint8_t, 28> expected = {0x0B, 0, 0, 0, 0x15, 0, 0, 0, 0x0A, 0, 0, 0, 0x1E, 0,
                                              0,    0, 2, 0, 0,    0, 3, 0, 0,    0, 3, 0, 0,    0};
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), c->board.registers.begin()));

    // A reset restores every register but the last register index.
    PowerUp(*c, kReset);
    const std::array<uint8_t, 28> afterReset = {0x1F, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
                                                0,    0, 0, 0, 0, 0, 0, 0, 0, 0, 3, 0, 0, 0};
    EXPECT_TRUE(std::equal(afterReset.begin(), afterReset.end(), c->board.registers.begin()));
    ExpectBanks(*c, {0, 7}, {0, 1});
    // The shift register starts empty: five more writes to $E000 load prg afresh.
    for (const Write& w : Load(kPrgReg, 2)) WriteBus(*c, w.address, w.value);
    ExpectBanks(*c, {2, 7}, {0, 0});
}

TEST(Mmc1, PowerUpOf512kMapsTheLastBankOfTheWholeImage) {
    // Before the first register write, $C000 shows bank 31, not the first 256 KB's last bank.
    auto c = PowerUpMmc1(32, 0);
    ExpectBanks(*c, {0, 31}, kChrRam);
}

TEST(Mmc1, SetsMirroringOnEveryCompletedWrite) {
    struct MirroringCase {
        const char* name;
        uint8_t byte6;
        Writes writes;
        int mode;
    };
    const MirroringCase cases[] = {
        {"header's mode until the first completed write",
         1,
         {{kControl, 0}, {kControl, 0}},
         kMirrorVertical},
        {"control 0: single screen, lower page", 1, Load(kControl, 0x00), kMirrorSingleLower},
        {"control 1: single screen, upper page", 1, Load(kControl, 0x01), kMirrorSingleUpper},
        {"control 2: vertical", 0, Load(kControl, 0x02), kMirrorVertical},
        {"control 3: horizontal", 1, Load(kControl, 0x03), kMirrorHorizontal},
        {"a PRG write recomputes the mirroring too", 1, Load(kPrgReg, 1), kMirrorHorizontal},
        {"a reset write recomputes the mirroring", 1, {{kPrgReg, 0x80}}, kMirrorHorizontal},
        {"four screens stay", 8, Load(kControl, 0x00), kMirrorFourScreen},
    };
    for (const MirroringCase& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = PowerUpMmc1(4, 2, k.byte6);
        for (const Write& w : k.writes) WriteBus(*c, w.address, w.value);
        EXPECT_EQ(c->ppu.state.mirroringMode, k.mode);
    }
}

TEST(Mmc1, DamagedRegisterBlockIsHandledSafely) {
    // As a damaged state file could leave it: every byte $FF, but the last register index is
    // the one written next, so only the shift count's range check keeps the shift defined.
    auto c = PowerUpMmc1(3, 3);
    c->board.registers.fill(0xFF);
    c->board.registers[kMmc1LastRegister] = 3;
    std::fill_n(c->board.registers.begin() + kMmc1LastRegister + 1, 3, 0);
    for (const Write& w : Load(kPrgReg, 1)) WriteBus(*c, w.address, w.value);
    // control reads as all ones: 16 KB mode, last fixed, 4 KB CHR banks 7 & 7 (wrapped to 1).
    ExpectBanks(*c, {1, 2}, {1, 1});
    for (const Write& w : Load(kChr0, 0x1F) + Load(kChr1, 0x1F)) WriteBus(*c, w.address, w.value);
    const CartridgeImage& cart = c->cart;
    for (int k = 0; k < 8; ++k) {
        EXPECT_GE(c->ppu.pageTable[k], cart.chr);
        EXPECT_LE(c->ppu.pageTable[k] + 1024, cart.chr + cart.chrSize);
    }
}

}  // namespace
}  // namespace quil
