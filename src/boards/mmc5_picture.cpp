#include "boards/mmc5_picture.h"

#include <functional>

#include "boards/board.h"
#include "boards/mmc5.h"
#include "ppu/ppu.h"

// CHR bank numbers from $5120-$512B and from ExRAM are used as written and wrapped by the real
// number of banks, so every page and every pattern row stays inside the CHR ROM. Without CHR
// ROM the CHR RAM stays mapped and the hooks give the default rows.

namespace quil {

namespace {

constexpr uint32_t k1k = 0x400;
constexpr uint32_t kFillPage = 2;
constexpr uint32_t kExRamPage = 3;
constexpr uint8_t kControlTallSprites = 0x20;

uint8_t* Regs(Console& c) {
    return c.board.registers.data();
}

uint8_t* NametablePage(Console& c, uint32_t page) {
    return c.ppu.state.nametableRam.data() + (page & 3) * k1k;
}

uint32_t Chr1kCount(const Console& c) {
    return c.cart.chr ? c.cart.chrSize / k1k : 0;
}

// Pattern pixels of 1 KB CHR bank `bank` (wrapped), as the page tables hold them.
uint8_t* Chr1kPixels(Console& c, uint32_t bank) {
    return c.cart.chrCache.data() + (bank % Chr1kCount(c)) * 4 * k1k;
}

void MapChrPage1k(Console& c, int page, uint32_t bank) {
    const uint32_t count = Chr1kCount(c);
    if (count == 0) return;
    const uint32_t n = bank % count;
    MapChrPage(c, page, c.cart.chr + n * k1k, c.cart.chrCache.data() + n * 4 * k1k);
}

// The lookup the renderer makes without a hook.
const uint8_t* DefaultRow(const Console& c, uint32_t pixelIndex) {
    const uint8_t* pixels = c.ppu.patternPixels[(pixelIndex >> 10) & 7];
    return pixels ? pixels + (pixelIndex & 0x3FF) * 4 : nullptr;
}

bool TallSprites(const Console& c) {
    return (c.ppu.state.control & kControlTallSprites) != 0;
}

// 8x16 sprites take their rows from CHR set A.
const uint8_t* SpritePattern(Console& c, uint32_t pixelIndex) {
    if (!TallSprites(c) || Chr1kCount(c) == 0) return DefaultRow(c, pixelIndex);
    const uint8_t bank = Regs(c)[kMmc5ChrA + ((pixelIndex >> 10) & 7)];
    return Chr1kPixels(c, bank) + (pixelIndex & 0x3FF) * 4;
}

// ExRAM mode 1: each tile's ExRAM byte picks its 4 KB CHR bank (bits 0-5) and its palette
// (bits 6-7). Otherwise, with 8x16 sprites, the background takes its rows from CHR set B.
const uint8_t* BackgroundPattern(Console& c, uint32_t nametableOffset, uint32_t pixelIndex,
                                 uint32_t& attributeTimes4) {
    const uint8_t* r = Regs(c);
    const uint32_t count = Chr1kCount(c);
    if (r[kMmc5ExRamMode] == 1) {
        const uint8_t e = NametablePage(c, kExRamPage)[nametableOffset & 0x3FF];
        attributeTimes4 = (e >> 6) * 4u;
        if (count == 0) return DefaultRow(c, pixelIndex);
        const uint32_t bank4k = (e & 63u) % (count / 4);
        return c.cart.chrCache.data() + ((pixelIndex & 0xFFF) + bank4k * 4 * k1k) * 4;
    }
    if (TallSprites(c) && count != 0) {
        const uint8_t bank = r[kMmc5ChrB + ((pixelIndex >> 10) & 3)];
        return Chr1kPixels(c, bank) + (pixelIndex & 0x3FF) * 4;
    }
    return DefaultRow(c, pixelIndex);
}

// Nametables 0-3 from a $5105 value: 2 bits each, pages A, B, C (fill) and D (ExRAM).
void MapNametables(Console& c, uint8_t map) {
    Ppu& p = c.ppu;
    for (int i = 0; i < 4; ++i) {
        uint8_t* page = NametablePage(c, (map >> (2 * i)) & 3);
        p.pageTable[8 + i] = page;
        p.pageTable[12 + i] = page;
    }
    uint8_t* r = Regs(c);
    r[kMmc5NametableMap] = map;
    r[kMmc5NametableMapValid] = kMmc5NametableMarker;
}

// The arrangement the page table shows now, in $5105 form.
uint8_t CurrentNametableMap(Console& c) {
    const uint8_t* ram = c.ppu.state.nametableRam.data();
    const std::less<const uint8_t*> before;
    uint32_t map = 0;
    for (int i = 0; i < 4; ++i) {
        const uint8_t* page = c.ppu.pageTable[8 + i];
        uint32_t n = 0;
        if (page && !before(page, ram) && before(page, ram + 4 * k1k)) {
            n = static_cast<uint32_t>(page - ram) / k1k;
        }
        map |= n << (2 * i);
    }
    return static_cast<uint8_t>(map);
}

}  // namespace

void Mmc5PowerUpPicture(Console& c) {
    if (c.cart.chr) {
        MapChr8k(c, 0);
    } else {
        MapChrRam(c);
    }
    uint8_t* r = Regs(c);
    r[kMmc5NametableMap] = CurrentNametableMap(c);
    r[kMmc5NametableMapValid] = kMmc5NametableMarker;
    c.ppu.state.spritePatternHook = SpritePattern;
    c.ppu.state.backgroundPatternHook = BackgroundPattern;
}

void Mmc5WritePictureRegister(Console& c, uint16_t address, uint8_t v) {
    uint8_t* r = Regs(c);
    if (address >= 0x5120 && address <= 0x5127) {
        r[kMmc5ChrA + (address & 7)] = v;
        MapChrPage1k(c, address & 7, v);
        return;
    }
    if (address >= 0x5128 && address <= 0x512B) {
        const int k = address & 3;
        r[kMmc5ChrB + k] = v;
        if ((r[kMmc5ChrMode] & 3) == 3) {
            MapChrPage1k(c, k, v);
            MapChrPage1k(c, k + 4, v);
        }
        return;
    }
    switch (address) {
        case 0x5104:
            r[kMmc5ExRamMode] = v;
            break;
        case 0x5105:
            MapNametables(c, v);
            break;
        case 0x5106: {
            uint8_t* fill = NametablePage(c, kFillPage);
            for (uint32_t i = 0; i < 960; ++i) fill[i] = v;
            break;
        }
        case 0x5107: {
            uint8_t* fill = NametablePage(c, kFillPage);
            const uint8_t attribute = static_cast<uint8_t>((v & 3) * 0x55);
            for (uint32_t i = 960; i < k1k; ++i) fill[i] = attribute;
            break;
        }
        default:
            break;
    }
}

uint8_t Mmc5ReadExRam(Console& c, uint16_t address) {
    return NametablePage(c, kExRamPage)[address & 0x3FF];
}

void Mmc5WriteExRam(Console& c, uint16_t address, uint8_t v) {
    if (Regs(c)[kMmc5ExRamMode] != 3) NametablePage(c, kExRamPage)[address & 0x3FF] = v;
}

void Mmc5RebuildNametables(Console& c) {
    const uint8_t* r = Regs(c);
    if (r[kMmc5NametableMapValid] == kMmc5NametableMarker) MapNametables(c, r[kMmc5NametableMap]);
}

}  // namespace quil
