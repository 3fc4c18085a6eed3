#include "ppu/ppu.h"

#include <algorithm>
#include <cstring>

#include "cpu/cpu.h"
#include "ppu/palette.h"

namespace quil {

namespace {

bool InsideChrRam(const CartridgeImage& cart, const uint8_t* page) {
    const auto p = reinterpret_cast<uintptr_t>(page);
    const auto base = reinterpret_cast<uintptr_t>(cart.chrRam.data());
    return !cart.chrRam.empty() && p >= base && p - base < cart.chrRam.size();
}

constexpr uint8_t kPowerUpPalette[32] = {
    0x09, 0x01, 0x00, 0x01, 0x00, 0x02, 0x02, 0x0D, 0x08, 0x10, 0x08, 0x24, 0x00, 0x00, 0x04, 0x2C,
    0x09, 0x01, 0x34, 0x03, 0x00, 0x04, 0x00, 0x14, 0x08, 0x3A, 0x00, 0x02, 0x00, 0x20, 0x2C, 0x08};

constexpr uint8_t kStatusVblank = 0x80;
constexpr uint8_t kControlNmi = 0x80;
constexpr uint8_t kControlIncrement32 = 0x04;
constexpr uint8_t kMaskBackground = 0x08;
constexpr uint8_t kMaskSprites = 0x10;

void AdvanceDataAddress(PpuState& s) {
    s.dataAddress =
        static_cast<uint16_t>(s.dataAddress + ((s.control & kControlIncrement32) ? 32 : 1));
}

// The byte at a PPU address below $3F00 through the page table; an unmapped page reads 0.
uint8_t PeekVideo(const Ppu& p, uint32_t address) {
    const uint8_t* page = p.pageTable[(address >> 10) & 15];
    return page ? page[address & 0x3FF] : 0;
}

void WritePaletteRam(Console& c, uint32_t address, uint8_t value) {
    PpuState& s = c.ppu.state;
    const uint8_t colour = value & 63;
    if (address & 3) {
        s.paletteRam[address & 31] = colour;
        UpdateHostColour(c, address & 31);
    } else if ((address & 15) == 0) {
        // $3F00/$3F10: the backdrop is shared by every entry whose index is a multiple of 4.
        for (uint32_t i = 0; i < 32; i += 4) {
            s.paletteRam[i] = colour;
            UpdateHostColour(c, i);
        }
    }
    // $3F04, $3F08, ... are dropped: those entries always mirror the backdrop.
}

void WriteData(Console& c, uint8_t value) {
    Ppu& p = c.ppu;
    PpuState& s = p.state;
    uint32_t a = s.dataAddress & 0x3FFF;
    s.dataAddress = static_cast<uint16_t>(a);
    if (a < 0x2000) {
        uint8_t* page = p.pageTable[a >> 10];
        // CHR ROM pages refuse writes; a board that maps CHR RAM beside its CHR ROM lets the
        // RAM pages take them.
        if (page && (!p.hasChrRom || InsideChrRam(c.cart, page))) {
            page[a & 0x3FF] = value;
            UpdatePatternPixels(c, a, value);
        }
    } else if (a < 0x3F00) {
        uint8_t* page = p.pageTable[a >> 10];
        if (page) page[a & 0x3FF] = value;
    } else {
        a &= 0x3F1F;
        s.dataAddress = static_cast<uint16_t>(a);
        WritePaletteRam(c, a, value);
    }
    AdvanceDataAddress(s);
}

uint8_t ReadData(Console& c) {
    Ppu& p = c.ppu;
    PpuState& s = p.state;
    const uint32_t a = s.dataAddress & 0x3FFF;
    s.dataAddress = static_cast<uint16_t>(a);
    uint8_t result;
    if (a < 0x3F00) {
        result = s.readBuffer;
        s.readBuffer = PeekVideo(p, a);
    } else {
        // Palette reads answer at once; the buffer picks up the nametable byte underneath.
        result = s.paletteRam[a & 31];
        s.readBuffer = PeekVideo(p, ((a >> 10) & 11) << 10 | (a & 0x3FF));
    }
    AdvanceDataAddress(s);
    return result;
}

void SpriteDma(Console& c, uint8_t page) {
    const uint32_t base = static_cast<uint32_t>(page) << 8;
    const uint32_t w = base >> 13;
    const uint8_t* window = c.bankTable[w];
    const uint32_t mask = c.windowMask[w];
    PpuState& s = c.ppu.state;
    for (uint32_t i = 0; i < 256; ++i) {
        s.oam[(s.oamAddress + i) & 255] = window[(base + i) & mask];
    }
    c.cpu.cycles += 512 << 16;
}

void BuildAttributeTables(Ppu& p) {
    for (uint32_t o = 0; o < 1024; ++o) {
        p.attributeIndex[o] = static_cast<uint8_t>(((o >> 2) & 7) + ((o >> 4) & 56));
        p.attributeShift[o] = static_cast<uint8_t>(((o >> 4) & 4) + (o & 2));
    }
}

}  // namespace

void WritePpuRegister(Console& c, uint16_t address, uint8_t value) {
    if (address == 0x4014) {
        SpriteDma(c, value);
        return;
    }
    if (address >= 0x3000) return;  // the upper mirror of the registers ignores writes
    PpuState& s = c.ppu.state;
    switch (address & 7) {
        case 0:
            // NMI enabled late in vertical blank: taken at the end of the current line.
            if ((s.status & kStatusVblank) && s.scanline >= 240 && s.scanline <= 245 &&
                !(s.control & kControlNmi) && (value & kControlNmi)) {
                c.ppu.nmiPending = 1;
            }
            s.control = value;
            s.latchAddress = (s.latchAddress & ~0xC00u) | ((value & 3u) << 10);
            break;
        case 1:
            s.mask = value;
            break;
        case 2:
            break;
        case 3:
            s.oamAddress = value;
            break;
        case 4:
            s.oam[s.oamAddress] = value;
            s.oamAddress = static_cast<uint8_t>(s.oamAddress + 1);
            break;
        case 5:
            if (s.writeToggle == 0) {
                s.latchAddress = (s.latchAddress & ~0x1Fu) | (value >> 3);
                s.fineX = value & 7;
                s.writeToggle = 1;
            } else {
                s.latchAddress =
                    (s.latchAddress & ~0x73E0u) | ((value >> 3u) << 5) | ((value & 7u) << 12);
                s.lastScrollY = value;
                s.writeToggle = 0;
            }
            break;
        case 6:
            if (s.writeToggle == 0) {
                s.latchAddress = (s.latchAddress & 0xFFu) | ((value & 0x7Fu) << 8);
                s.writeToggle = 1;
            } else {
                s.latchAddress = (s.latchAddress & 0x7F00u) | value;
                s.renderAddress = s.latchAddress;
                s.dataAddress = static_cast<uint16_t>(s.latchAddress);
                s.fineX = 0;
                s.writeToggle = 0;
            }
            break;
        case 7:
            WriteData(c, value);
            break;
    }
}

uint8_t ReadPpuRegister(Console& c, uint16_t address) {
    PpuState& s = c.ppu.state;
    switch (address & 7) {
        case 2: {
            const uint8_t result = s.status;
            s.status &= static_cast<uint8_t>(~kStatusVblank);
            s.writeToggle = 0;
            return result;
        }
        case 4:
            return s.oam[s.oamAddress];
        case 7:
            return ReadData(c);
        default:
            return 0;
    }
}

void SetMirroring(Console& c, int mode) {
    Ppu& p = c.ppu;
    if (p.state.mirroringMode == kMirrorFourScreen) mode = kMirrorFourScreen;
    p.state.mirroringMode = static_cast<uint8_t>(mode);
    uint8_t* ram = p.state.nametableRam.data();
    uint8_t* a = ram;
    uint8_t* b = ram + 0x400;
    uint8_t* pages[4];
    switch (mode) {
        case kMirrorHorizontal:
            pages[0] = a, pages[1] = a, pages[2] = b, pages[3] = b;
            break;
        case kMirrorVertical:
            pages[0] = a, pages[1] = b, pages[2] = a, pages[3] = b;
            break;
        case kMirrorSingleLower:
            pages[0] = pages[1] = pages[2] = pages[3] = a;
            break;
        case kMirrorSingleUpper:
            pages[0] = pages[1] = pages[2] = pages[3] = b;
            break;
        case kMirrorFourScreen:
            for (int i = 0; i < 4; ++i) pages[i] = ram + 0x400 * i;
            break;
        default:  // board-managed: the board has set entries 8-11 itself
            for (int i = 0; i < 4; ++i) pages[i] = p.pageTable[8 + i];
            break;
    }
    for (int i = 0; i < 4; ++i) {
        p.pageTable[8 + i] = pages[i];
        p.pageTable[12 + i] = pages[i];
    }
}

void UpdatePatternPixels(Console& c, uint32_t address, uint8_t value) {
    address &= 0x1FFF;
    const uint32_t row = (address >> 4) * 8 + (address & 7);
    uint8_t* pixels = c.ppu.patternPixels[row >> 9];
    if (!pixels) return;
    pixels += (row & 511) * 8;
    const int plane = (address >> 3) & 1;
    const uint8_t keep = static_cast<uint8_t>(~(1 << plane));
    for (int col = 0; col < 8; ++col) {
        const uint8_t bit = static_cast<uint8_t>(((value >> (7 - col)) & 1) << plane);
        pixels[col] = static_cast<uint8_t>((pixels[col] & keep) | bit);
    }
}

void DecodeChrRom(Console& c, uint32_t count8k) {
    CartridgeImage& cart = c.cart;
    if (!cart.chr) return;
    // Never read past the CHR bytes present nor write past the cache the caller sized.
    size_t bytes = static_cast<size_t>(count8k) * 0x2000;
    bytes = std::min<size_t>(bytes, cart.chrSize);
    bytes = std::min<size_t>(bytes, cart.chrCache.size() / 4);
    bytes &= ~size_t{15};
    uint8_t* out = cart.chrCache.data();
    for (size_t tile = 0; tile < bytes; tile += 16) {
        const uint8_t* src = cart.chr + tile;
        for (int row = 0; row < 8; ++row) {
            const uint8_t lo = src[row];
            const uint8_t hi = src[row + 8];
            for (int col = 0; col < 8; ++col) {
                *out++ =
                    static_cast<uint8_t>(((lo >> (7 - col)) & 1) | (((hi >> (7 - col)) & 1) << 1));
            }
        }
    }
}

void EndScanline(Console& c, bool isPal) {
    Ppu& p = c.ppu;
    PpuState& s = p.state;
    const uint32_t lines = isPal ? 312 : 262;
    ++s.scanline;
    if (s.scanline == 241) {
        s.status |= kStatusVblank;
    } else if (s.scanline == 242) {
        p.nmiPending = 0;
        if (s.control & kControlNmi) RaiseNmi(c);
    } else if (s.scanline == 261) {
        s.status = 0;
    } else if (s.scanline >= lines) {
        // ">=" rather than "==" so a counter restored out of range still starts a new frame.
        s.scanline = 0;
        if (s.mask & kMaskBackground) {
            if (s.mask & kMaskSprites) RunCycles(c, 60 << 16);
            s.renderAddress = s.latchAddress;
        }
    } else if (p.nmiPending) {
        p.nmiPending = 0;
        RaiseNmi(c);
    }
}

void ResetPpu(Console& c, int mirroringMode) {
    Ppu& p = c.ppu;
    p.state = PpuState{};
    p.nmiPending = 0;
    std::memcpy(p.state.paletteRam.data(), kPowerUpPalette, sizeof kPowerUpPalette);
    p.pageTable.fill(nullptr);
    if (!p.paletteLoaded) InstallPalette(c, true);
    RebuildHostColours(c);
    BuildAttributeTables(p);
    SetMirroring(c, mirroringMode);
}

void MapChrPage(Console& c, int page, uint8_t* raw, uint8_t* pixels) {
    c.ppu.pageTable[page & 7] = raw;
    c.ppu.patternPixels[page & 7] = pixels;
}

}  // namespace quil
