// The boards added for the rest of the library: a state saved in the middle of a game brings a
// fresh console back to the same banks, mirroring, registers and CHR RAM.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "boards/board_test_support.h"
#include "core/bus.h"
#include "core/cartridge.h"
#include "core/power_up.h"
#include "core/state_serializer.h"
#include "ppu/ppu.h"
#include "support/cartridge_fixtures.h"

namespace quil {
namespace {

using namespace test;

// What a state must bring back: where every window and page points (as offsets into the
// cartridge's memories), the mirroring, the register block and the CHR RAM.
struct Snapshot {
    std::vector<long> pointers;
    int mirroring;
    std::array<uint8_t, 128> registers;
    std::vector<uint8_t> chrRam;
    std::vector<uint8_t> prg;  // the first byte of every 4 KB the CPU sees at $8000-$FFFF
    bool operator==(const Snapshot&) const = default;
};

long OffsetIn(const Console& c, const uint8_t* p) {
    const CartridgeImage& cart = c.cart;
    if (Inside(p, cart.image.data(), cart.image.size(), 1)) return p - cart.image.data();
    if (Inside(p, cart.chrRam.data(), cart.chrRam.size(), 1)) {
        return 0x10000000 + (p - cart.chrRam.data());
    }
    if (Inside(p, c.ppu.state.nametableRam.data(), c.ppu.state.nametableRam.size(), 1)) {
        return 0x20000000 + (p - c.ppu.state.nametableRam.data());
    }
    return -1;
}

Snapshot Take(const Console& c) {
    Snapshot s;
    for (int w = 4; w < 8; ++w) s.pointers.push_back(OffsetIn(c, c.bankTable[w]));
    for (int k = 0; k < 16; ++k) s.pointers.push_back(OffsetIn(c, c.ppu.pageTable[k]));
    for (int w = 4; w < 8; ++w) {
        for (int half = 0; half < 2; ++half) s.prg.push_back(c.bankTable[w][half * 0x1000]);
    }
    s.mirroring = c.ppu.state.mirroringMode;
    s.registers = c.board.registers;
    // The state holds the first 8 KB of larger CHR RAM.
    s.chrRam.assign(c.cart.chrRam.begin(),
                    c.cart.chrRam.begin() + std::min<size_t>(c.cart.chrRam.size(), 0x2000));
    return s;
}

TEST(MoreBoards, StatesRestoreBanksRegistersAndChrRam) {
    struct Case {
        const char* name;
        uint32_t mapper, prgBanks, chrBanks;
        uint8_t byte6Flags;
        std::vector<Write> writes;
    } cases[] = {
        {"CPROM", 13, 2, 0, 0, {{0x8000, 3}}},
        {"Bandai FCG counter and EEPROM",
         16,
         8,
         16,
         0,
         {{0x8000, 5},
          {0x8008, 2},
          {0x8009, 1},
          {0x800B, 0x34},
          {0x800C, 0x12},
          {0x800A, 1},
          {0x800D, 0xE0},
          {0x800D, 0xA0}}},
        {"SS88006",
         18,
         16,
         16,
         0,
         {{0x8000, 5}, {0xA001, 3}, {0xE000, 7}, {0xF000, 0}, {0xF001, 5}, {0xF002, 3}}},
        {"Action 53",
         28,
         32,
         0,
         0,
         {{0x5000, 0x80}, {0x8000, 0x3E}, {0x5000, 0x01}, {0x8000, 3}, {0x5000, 0}, {0x8000, 2}}},
        {"NSF-style 4 KB banks", 31, 4, 0, 0, {{0x5FF8, 3}, {0x5FFB, 12}, {0x5FFF, 2}}},
        {"UNROM 512 one screen", 30, 32, 0, 8, {{0xC000, 0xC7}}},
        {"TC0690 counter",
         48,
         8,
         16,
         0,
         {{0xC000, 0xF0}, {0xC001, 0}, {0xC002, 0}, {0xE000, 0x40}}},
        {"Sunsoft-3 counter", 67, 8, 16, 0, {{0xC800, 2}, {0xC800, 0x40}, {0xD800, 0x10}}},
        {"VRC3 counter", 73, 8, 0, 0, {{0x8000, 4}, {0xB000, 0xF}, {0xC000, 6}, {0xF000, 3}}},
        {"Irem 77", 77, 8, 4, 0, {{0x8000, 0x21}}},
        {"Holy Diver", 78, 8, 8, 8, {{0x8000, 0x3A}}},
        {"X1-005 RAM", 80, 8, 16, 0, {{0x7EF8, 0xA3}, {0x7F10, 0x77}, {0x7EF0, 8}}},
        {"X1-017 inverted", 82, 8, 16, 0, {{0x7EF6, 3}, {0x7EF0, 6}, {0x7EF3, 9}}},
        {"GTROM", 111, 32, 0, 0, {{0x5000, 0x35}}},
        {"mapper 207 nametables", 207, 8, 16, 0, {{0x7EF0, 0x80}, {0x7EF1, 0x02}}},
        {"Quattro", 232, 16, 0, 0, {{0x8000, 0x18}, {0xC000, 2}}},
        {"Magic Floor", 218, 2, 0, 8, {{0x2006, 0x05}, {0x2006, 0x00}, {0x2007, 0x3C}}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const std::vector<uint8_t> image = MakeImage({.mapper = k.mapper,
                                                      .prgBanks = k.prgBanks,
                                                      .chrBanks = k.chrBanks,
                                                      .byte6Flags = k.byte6Flags});
        auto c = std::make_unique<Console>();
        ASSERT_EQ(LoadCartridgeFromMemory(*c, image), LoadResult::kLoaded);
        PowerUp(*c, kPowerUp);
        WriteAll(*c, k.writes);
        // Let the counters run, and put something into the CHR RAM.
        c->ppu.state.mask = 0x18;
        for (uint32_t line = 0; line < 30; ++line) {
            c->ppu.state.scanline = line;
            c->cpu.P = 0x24;  // interrupts masked: the counters run without taking them
            if (c->board.scanlineHook) c->board.scanlineHook(*c);
        }
        if (!c->cart.chrRam.empty()) c->cart.chrRam[0x123] = 0xA7;
        const Snapshot before = Take(*c);

        std::vector<uint8_t> buffer(kStateBufferSize + 0x10000);
        StateStream save = MakeStateStream(StateDirection::kSave, buffer.data(),
                                           static_cast<uint32_t>(buffer.size()));
        const uint32_t size = SerializeState(*c, save, StateDirection::kSave);
        ASSERT_GT(size, 0u);

        auto other = std::make_unique<Console>();
        ASSERT_EQ(LoadCartridgeFromMemory(*other, image), LoadResult::kLoaded);
        PowerUp(*other, kPowerUp);
        StateStream load = MakeStateStream(StateDirection::kLoad, buffer.data(), size);
        ASSERT_GT(SerializeState(*other, load, StateDirection::kLoad), 0u);
        const Snapshot after = Take(*other);
        EXPECT_EQ(after.pointers, before.pointers);
        EXPECT_EQ(after.mirroring, before.mirroring);
        EXPECT_EQ(after.registers, before.registers);
        EXPECT_EQ(after.chrRam, before.chrRam);
        EXPECT_EQ(after.prg, before.prg);
        EXPECT_EQ(other->cart.saveRam, c->cart.saveRam);
    }
}

}  // namespace
}  // namespace quil
