#include "boards/ciram_chr_board.h"

#include "boards/board.h"
#include "boards/mapping_helpers.h"
#include "core/bus.h"
#include "ppu/ppu.h"

// The pixel form of the pattern tiles is kept by the picture unit for writes through
// $0000-$1FFF; tiles written through nametable addresses reach the same RAM but not that form,
// which the games on this board never do.

namespace quil {

namespace {

constexpr uint32_t kCiramSize = 0x800;

void MapCiram(Console& c) {
    uint8_t* ram = c.ppu.state.nametableRam.data();
    uint8_t* pixels = c.cart.chrRamPixels.data();
    for (uint32_t k = 0; k < 16; ++k) {
        const uint32_t half = CiramHalf(c, k * 0x400);
        if (k < 8) {
            MapChrPage(c, static_cast<int>(k), ram + half * 0x400, pixels + half * 0x1000);
        } else {
            c.ppu.pageTable[k] = ram + half * 0x400;
        }
    }
    c.ppu.state.mirroringMode = kMirrorBoardPages;
    c.ppu.hasChrRom = false;
}

// Rebuilds the pixel form from the RAM (after a state load, which restores only the RAM).
void DecodeCiram(Console& c) {
    const uint8_t* ram = c.ppu.state.nametableRam.data();
    uint8_t* out = c.cart.chrRamPixels.data();
    for (uint32_t tile = 0; tile < kCiramSize; tile += 16) {
        for (uint32_t row = 0; row < 8; ++row) {
            const uint8_t lo = ram[tile + row];
            const uint8_t hi = ram[tile + row + 8];
            for (int col = 7; col >= 0; --col) {
                *out++ = static_cast<uint8_t>(((lo >> col) & 1) | (((hi >> col) & 1) << 1));
            }
        }
    }
}

void CiramStateFixup(Console& c) {
    DecodeCiram(c);
    MapCiram(c);
}

}  // namespace

uint32_t CiramHalf(const Console& c, uint32_t address) {
    const bool four = (c.cart.flags & kFlagFourScreen) != 0;
    const bool vertical = (c.cart.flags & kFlagVertical) != 0;
    const int line = four ? (vertical ? 13 : 12) : (vertical ? 10 : 11);
    return (address >> line) & 1;
}

void CiramChrPowerUp(Console& c) {
    MapPrg16k(c, 4, 0);
    MapPrg16k(c, 6, c.cart.prgBanks >= 2 ? 1 : 0);
    c.cart.chrRamPixels.assign(4 * kCiramSize, 0);
    DecodeCiram(c);
    MapCiram(c);
    c.board.stateFixup = CiramStateFixup;
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteNothing);
}

}  // namespace quil
