// Checks shared by the fuzz targets: a loaded cartridge's windows and pages stay in its buffers.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "core/bus.h"
#include "core/console.h"

namespace quil::fuzz {

inline void Require(bool condition) {
    if (!condition) __builtin_trap();
}

// Every PRG window lies wholly inside PRG ROM, every pattern page inside CHR ROM or CHR RAM with
// its pixel form beside it.
inline void CheckMappings(const Console& c) {
    const CartridgeImage& cart = c.cart;
    for (int w = 4; w < 8; ++w) {
        const uint8_t* p = c.bankTable[w];
        Require(p >= cart.prg && p + 0x2000 <= cart.prg + cart.prgSize);
    }
    for (int k = 0; k < 8; ++k) {
        const uint8_t* raw = c.ppu.pageTable[k];
        const uint8_t* pixels = c.ppu.patternPixels[k];
        const bool inRom = cart.chr && raw >= cart.chr && raw + 1024 <= cart.chr + cart.chrSize &&
                           pixels == cart.chrCache.data() + (raw - cart.chr) * 4;
        const bool inRam = !cart.chrRam.empty() && raw >= cart.chrRam.data() &&
                           raw + 1024 <= cart.chrRam.data() + cart.chrRam.size() &&
                           pixels == cart.chrRamPixels.data() + (raw - cart.chrRam.data()) * 4;
        Require(inRom || inRam);
    }
}

// Runs a script of (address high, address low, value) triples against the board: a write, then
// a read of the same address, checking the mappings after each.
inline void RunBoardScript(Console& c, const uint8_t* script, size_t size) {
    CheckMappings(c);
    for (size_t i = 0; i + 3 <= size; i += 3) {
        const auto address = static_cast<uint16_t>((script[i] << 8) | script[i + 1]);
        // Keep to the cartridge's side of the bus ($4020 up); the rest belongs to other units.
        if (address < 0x4020) continue;
        WriteBus(c, address, script[i + 2]);
        ReadBus(c, address);
        CheckMappings(c);
    }
}

}  // namespace quil::fuzz
