// NES 2.0 submappers of the existing boards: each VRC2/VRC4 wiring of mappers 21, 23 and 25
// decodes only its own address lines, and mapper 34 splits into the NINA-001 and BNROM alone.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "boards/board_test_support.h"
#include "core/bus.h"
#include "support/state_rig.h"

namespace quil {
namespace {

using namespace test;

std::unique_ptr<Console> PowerUpSubmapper(uint32_t mapper, uint8_t submapper, uint32_t prg,
                                          uint32_t chr) {
    return PoweredConsole(
        {.mapper = mapper, .prgBanks = prg, .chrBanks = chr, .nes2 = true, .submapper = submapper});
}

TEST(Submappers, VrcWiringDecodesOnlyItsAddressLines) {
    struct Case {
        const char* name;
        uint32_t mapper;
        uint8_t submapper;
        uint16_t page1Low;  // the low nibble of pattern page 1 under this wiring
        uint16_t other;     // page 1's register under another wiring: not page 1 here
        bool counter;
    };
    const Case cases[] = {
        {"21/1 VRC4a: A1, A2", 21, 1, 0xB004, 0xB080, true},
        {"21/2 VRC4c: A6, A7", 21, 2, 0xB080, 0xB004, true},
        {"23/1 VRC4f: A0, A1", 23, 1, 0xB002, 0xB008, true},
        {"23/2 VRC4e: A2, A3", 23, 2, 0xB008, 0xB002, true},
        {"23/3 VRC2b: A0, A1", 23, 3, 0xB002, 0xB008, false},
        {"25/1 VRC4b: A1, A0", 25, 1, 0xB001, 0xB004, true},
        {"25/2 VRC4d: A3, A2", 25, 2, 0xB004, 0xB001, true},
        {"25/3 VRC2c: A1, A0", 25, 3, 0xB001, 0xB004, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = PowerUpSubmapper(k.mapper, k.submapper, 8, 16);
        ASSERT_NE(c, nullptr);
        WriteBus(*c, k.other, 9);
        EXPECT_EQ(c->ppu.pageTable[1], c->cart.chr + 1 * 1024) << "another wiring's address";
        WriteBus(*c, k.page1Low, 5);
        EXPECT_EQ(c->ppu.pageTable[1], c->cart.chr + 5 * 1024);
        // The PRG registers answer anywhere in $8000-$8FFF.
        WriteBus(*c, 0x8F0F, 3);
        EXPECT_EQ(ReadBus(*c, 0x8000), 3);
        EXPECT_EQ(c->board.scanlineHook != nullptr, k.counter);
    }
}

TEST(Submappers, Mapper34SplitsIntoNina001AndBnrom) {
    struct Case {
        const char* name;
        uint8_t submapper;
        uint32_t chr;
        std::vector<Write> writes;
        Prg prg;
    };
    const auto p32 = [](int n) { return Prg{4 * n, 4 * n + 1, 4 * n + 2, 4 * n + 3}; };
    const Case cases[] = {
        {"NINA-001: $7FFD switches", 1, 2, {{0x7FFD, 1}}, p32(1)},
        {"NINA-001: $8000-$FFFF is ROM", 1, 2, {{0x8000, 1}, {0xFFFF, 1}}, p32(0)},
        {"BNROM: $8000-$FFFF switches", 2, 0, {{0xC000, 1}}, p32(1)},
        {"BNROM: $7FFD is save RAM", 2, 0, {{0x7FFD, 1}}, p32(0)},
        {"combined: both", 0, 2, {{0x7FFD, 1}, {0x8000, 0}}, p32(0)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = PowerUpSubmapper(34, k.submapper, 4, k.chr);
        ASSERT_NE(c, nullptr);
        WriteAll(*c, k.writes);
        for (int w = 0; w < 4; ++w) EXPECT_EQ(c->bankTable[4 + w], c->cart.prg + k.prg[w] * 0x2000);
    }
    auto bnrom = PowerUpSubmapper(34, 2, 4, 0);
    WriteBus(*bnrom, 0x7FFD, 0x42);
    EXPECT_EQ(ReadBus(*bnrom, 0x7FFD), 0x42);
    auto nina = PowerUpSubmapper(34, 1, 4, 2);
    WriteBus(*nina, 0x7FFE, 2);
    EXPECT_EQ(nina->ppu.pageTable[0], nina->cart.chr + 8 * 1024);
}

}  // namespace
}  // namespace quil
