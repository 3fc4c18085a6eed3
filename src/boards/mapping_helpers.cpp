#include "boards/mapping_helpers.h"

#include "boards/board.h"
#include "cheats/rom_patches.h"
#include "ppu/ppu.h"

namespace quil {

void MapFirstChrOrChrRam(Console& c) {
    if (c.cart.chr) {
        MapChr8k(c, 0);
    } else {
        MapChrRam(c);
    }
}

void MapLastPrg32k(Console& c) {
    MapPrg32k(c, (c.cart.prgBanks >> 1) - 1);
}

void MapFirstAndLastPrg16k(Console& c) {
    MapPrg16k(c, 4, 0);
    MapPrg16k(c, 6, LastPrg16k(c));
}

void MapFirstTwoAndLastTwoPrg8k(Console& c) {
    MapPrg8k(c, 4, 0);
    MapPrg8k(c, 5, 1);
    MapPrg8k(c, 6, LastPrg8k(c) - 1);
    MapPrg8k(c, 7, LastPrg8k(c));
}

void SwitchPrg8k(Console& c, int window, uint32_t bank) {
    SwitchPrg(c, [&] { MapPrg8k(c, window, bank); });
}

void SwitchPrg16k(Console& c, int window, uint32_t bank) {
    SwitchPrg(c, [&] { MapPrg16k(c, window, bank); });
}

void SwitchPrg32k(Console& c, uint32_t bank) {
    SwitchPrg(c, [&] { MapPrg32k(c, bank); });
}

void MapChrRamPage(Console& c, int page, uint32_t block) {
    if (c.cart.chrRam.empty()) MapChrRam(c);
    const uint32_t n = block % (c.cart.chrRam.size() / 0x400);
    MapChrPage(c, page & 7, c.cart.chrRam.data() + n * 0x400,
               c.cart.chrRamPixels.data() + n * 0x1000);
}

void MapChrRam8k(Console& c, uint32_t bank) {
    for (int k = 0; k < 8; ++k) MapChrRamPage(c, k, bank * 8 + k);
}

void EnsureChrRam(Console& c, uint32_t bytes) {
    CartridgeImage& cart = c.cart;
    if (cart.chrRam.size() != bytes) {
        cart.chrRam.assign(bytes, 0);
        cart.chrRamPixels.assign(size_t{bytes} * 4, 0);
    }
    c.ppu.hasChrRom = false;
}

void MapCiramPage(Console& c, int slot, uint32_t page) {
    Ppu& p = c.ppu;
    if (p.state.mirroringMode == kMirrorFourScreen) return;
    uint8_t* ram = p.state.nametableRam.data() + (page & 1) * 0x400;
    p.pageTable[8 + (slot & 3)] = ram;
    p.pageTable[12 + (slot & 3)] = ram;
}

void SetMirroringFromCode(Console& c, uint32_t code) {
    static constexpr int kModes[4] = {kMirrorVertical, kMirrorHorizontal, kMirrorSingleLower,
                                      kMirrorSingleUpper};
    SetMirroring(c, kModes[code & 3]);
}

}  // namespace quil
