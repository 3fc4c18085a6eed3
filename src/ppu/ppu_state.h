// Picture unit state: registers, video memories, page tables, the frame buffer and host colours.
#pragma once

#include <array>
#include <cstdint>

namespace quil {

struct Console;

// Board hooks called by the scanline renderer (none installed by default).
using ChrLatchHook = void (*)(Console&, uint32_t patternAddress);
// Returns a pointer to the 8 pixel bytes of the requested pattern row.
using SpritePatternHook = const uint8_t* (*)(Console&, uint32_t pixelIndex);
using BackgroundPatternHook = const uint8_t* (*)(Console&, uint32_t nametableOffset,
                                                 uint32_t pixelIndex, uint32_t& attributeTimes4);

inline constexpr int kMirrorHorizontal = 0;
inline constexpr int kMirrorVertical = 1;
inline constexpr int kMirrorSingleLower = 2;
inline constexpr int kMirrorSingleUpper = 3;
inline constexpr int kMirrorFourScreen = 100;

// The block cleared as a whole by ResetPpu.
struct PpuState {
    uint8_t control = 0;
    uint8_t mask = 0;
    uint8_t status = 0;
    uint8_t oamAddress = 0;
    uint8_t fineX = 0;
    uint8_t mirroringMode = 0;
    uint8_t writeToggle = 0;
    uint8_t readBuffer = 0;
    uint8_t lastScrollY = 0;     // the last second $2005 write, kept for state files
    uint32_t renderAddress = 0;  // v
    uint32_t latchAddress = 0;   // t
    uint16_t dataAddress = 0;
    uint32_t scanline = 0;
    std::array<uint8_t, 256> oam{};
    std::array<uint8_t, 4096> nametableRam{};
    std::array<uint8_t, 32> paletteRam{};
    ChrLatchHook chrLatchHook = nullptr;
    SpritePatternHook spritePatternHook = nullptr;
    BackgroundPatternHook backgroundPatternHook = nullptr;
};

struct Ppu {
    PpuState state;
    // 16 x 1 KB of PPU address space: 0-7 pattern pages, 8-11 nametables, 12-15 repeat 8-11.
    std::array<uint8_t*, 16> pageTable{};
    // Pre-decoded pixels (one byte 0-3 per pixel) of pattern pages 0-7, 4096 bytes each.
    std::array<uint8_t*, 8> patternPixels{};
    uint32_t nmiPending = 0;
    bool hasChrRom = false;

    // 240 rows of 256 palette RAM indices (or NES colour indices when no host row is given).
    std::array<std::array<uint8_t, 256>, 240> frameBuffer{};

    // Master palette (0x00RRGGBB per NES colour index) and the per-palette-entry host pixels.
    std::array<uint32_t, 64> masterPalette{};
    bool paletteLoaded = false;
    std::array<uint16_t, 32> hostColour15{};
    std::array<uint16_t, 32> hostColour16{};
    std::array<uint32_t, 32> hostColour32{};
    // The same 32-bit colours split into byte planes (blue, green, red; 32 entries each) for
    // the vectorised line conversion. Kept in step with hostColour32.
    std::array<uint8_t, 96> hostPlanes32{};

    // Attribute lookup by nametable offset (built at reset).
    std::array<uint8_t, 1024> attributeIndex{};
    std::array<uint8_t, 1024> attributeShift{};
};

}  // namespace quil
