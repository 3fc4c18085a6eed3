// Boards seen from outside: a generated image powered up on a board, and checks of what the CPU
// reads at $8000-$FFFF and what the pattern pages show. Every 8 KB PRG piece of the image holds
// its own 8 KB number and every 1 KB CHR piece its own 1 KB number.
#pragma once

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "core/bus.h"
#include "core/cartridge.h"
#include "core/console.h"
#include "core/power_up.h"
#include "support/cartridge_fixtures.h"

namespace quil::test {

using Prg = std::array<int, 4>;  // 8 KB piece at $8000, $A000, $C000, $E000
// 1 KB piece of each pattern page; a negative value -1 - n is block n of the CHR RAM.
using Chr = std::array<int, 8>;

inline Prg P16(int low, int high) {
    return {2 * low, 2 * low + 1, 2 * high, 2 * high + 1};
}

inline Prg P32(int n) {
    return {4 * n, 4 * n + 1, 4 * n + 2, 4 * n + 3};
}

inline constexpr int RamBlock(int n) {
    return -1 - n;
}

inline Chr C8(int n) {
    Chr pieces;
    for (int k = 0; k < 8; ++k) pieces[k] = 8 * n + k;
    return pieces;
}

inline Chr C4(int low, int high) {
    Chr pieces;
    for (int k = 0; k < 4; ++k) pieces[k] = 4 * low + k, pieces[4 + k] = 4 * high + k;
    return pieces;
}

// The 8 KB bank n of the CHR RAM.
inline Chr ChrRam(int n = 0) {
    Chr pieces;
    for (int k = 0; k < 8; ++k) pieces[k] = RamBlock(8 * n + k);
    return pieces;
}

inline std::unique_ptr<Console> PowerUpBoard(uint32_t mapper, uint32_t prgBanks, uint32_t chrBanks,
                                             uint8_t byte6Flags = 0) {
    auto c = std::make_unique<Console>();
    const LoadResult result = LoadCartridgeFromMemory(*c, MakeImage({.mapper = mapper,
                                                                     .prgBanks = prgBanks,
                                                                     .chrBanks = chrBanks,
                                                                     .byte6Flags = byte6Flags}));
    EXPECT_EQ(result, LoadResult::kLoaded);
    if (result == LoadResult::kLoaded) PowerUp(*c, kPowerUp);
    return c;
}

inline void ExpectBanks(Console& c, const Prg& prg, const Chr& chr) {
    for (int w = 0; w < 4; ++w) {
        const uint16_t base = static_cast<uint16_t>(0x8000 + w * 0x2000);
        EXPECT_EQ(ReadBus(c, base), prg[w]) << "PRG window at $" << std::hex << base;
        EXPECT_EQ(c.bankTable[4 + w], c.cart.prg + prg[w] * 0x2000) << "window " << 4 + w;
    }
    for (int k = 0; k < 8; ++k) {
        if (chr[k] < 0) {
            const int n = -1 - chr[k];
            ASSERT_GE(c.cart.chrRam.size(), (n + 1) * 1024u);
            EXPECT_EQ(c.ppu.pageTable[k], c.cart.chrRam.data() + n * 1024) << "page " << k;
            EXPECT_EQ(c.ppu.patternPixels[k], c.cart.chrRamPixels.data() + n * 4096);
        } else {
            ASSERT_NE(c.ppu.pageTable[k], nullptr);
            EXPECT_EQ(c.ppu.pageTable[k][0], chr[k] & 0xFF) << "page " << k;
            EXPECT_EQ(c.ppu.pageTable[k], c.cart.chr + chr[k] * 1024) << "page " << k;
            EXPECT_EQ(c.ppu.patternPixels[k], c.cart.chrCache.data() + chr[k] * 4096);
        }
    }
}

struct Write {
    uint16_t address;
    uint8_t value;
};

inline void WriteAll(Console& c, const std::vector<Write>& writes) {
    for (const Write& w : writes) WriteBus(c, w.address, w.value);
}

struct BoardCase {
    const char* name;
    uint32_t mapper, prgBanks, chrBanks;
    std::vector<Write> writes;
    Prg prg;
    Chr chr;
};

inline void RunBoardCases(const std::vector<BoardCase>& cases) {
    for (const BoardCase& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = PowerUpBoard(k.mapper, k.prgBanks, k.chrBanks);
        WriteAll(*c, k.writes);
        ExpectBanks(*c, k.prg, k.chr);
    }
}

struct MirroringCase {
    const char* name;
    uint32_t mapper;
    uint8_t byte6Flags;  // bit 0 vertical, bit 3 four screens
    std::vector<Write> writes;
    int mode;
};

inline void RunMirroringCases(const std::vector<MirroringCase>& cases) {
    for (const MirroringCase& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = PowerUpBoard(k.mapper, 8, 8, k.byte6Flags);
        WriteAll(*c, k.writes);
        EXPECT_EQ(c->ppu.state.mirroringMode, k.mode);
    }
}

// Runs the board's scanline hook once with interrupts allowed; true when it raised an
// interrupt (the CPU went to the IRQ vector). The CPU is put back afterwards.
inline bool HookRaisesIrq(Console& c) {
    c.cpu.P = 0x20;  // I clear
    c.cpu.PC = 0x1234;
    c.cpu.S = 0xFD;
    if (c.board.scanlineHook) c.board.scanlineHook(c);
    return c.cpu.PC != 0x1234;
}

// True when [p, p + span) lies within [data, data + size).
inline bool Inside(const uint8_t* p, const uint8_t* data, size_t size, size_t span) {
    return data && p >= data && p + span <= data + size;
}

// Loads the image into a new console whose battery files go to folder under baseName, and powers
// it up (which reads the battery file).
inline std::unique_ptr<Console> PowerUpWithSaves(const std::vector<uint8_t>& image,
                                                 const std::string& folder,
                                                 const std::string& baseName) {
    auto c = std::make_unique<Console>();
    EXPECT_EQ(LoadCartridgeFromMemory(*c, image), LoadResult::kLoaded);
    c->saveFolder = folder;
    c->cart.romBaseName = baseName;
    PowerUp(*c, kPowerUp);
    return c;
}

// Reads a u32 field of the register block.
inline uint32_t Field32(const Console& c, int offset) {
    const auto& r = c.board.registers;
    return r[offset] | (r[offset + 1] << 8) | (r[offset + 2] << 16) |
           (static_cast<uint32_t>(r[offset + 3]) << 24);
}

}  // namespace quil::test
