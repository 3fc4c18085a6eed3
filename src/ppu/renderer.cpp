#include "ppu/renderer.h"

#include <cstring>

#include "ppu/line_conversion.h"

namespace quil {

namespace {

constexpr uint8_t kControlSpriteTable = 0x08;
constexpr uint8_t kControlBackgroundTable = 0x10;
constexpr uint8_t kControlTallSprites = 0x20;
constexpr uint8_t kMaskBackgroundLeft = 0x02;
constexpr uint8_t kMaskSpritesLeft = 0x04;
constexpr uint8_t kMaskBackground = 0x08;
constexpr uint8_t kMaskSprites = 0x10;
constexpr uint8_t kStatusSpriteZeroHit = 0x40;
constexpr uint8_t kStatusOverflow = 0x20;

// Stands in for an unmapped pattern or nametable page, so a board that has not mapped
// everything yet shows blank tiles instead of reading through a null pointer.
alignas(8) const uint8_t kBlankPage[4096] = {};

inline const uint8_t* PatternRow(const Ppu& p, uint32_t pixelIndex) {
    const uint8_t* page = p.patternPixels[pixelIndex >> 10];
    return (page ? page : kBlankPage) + (pixelIndex & 0x3FF) * 4;
}

inline const uint8_t* NametablePage(const Ppu& p, uint32_t select) {
    const uint8_t* page = p.pageTable[8 + (select & 3)];
    return page ? page : kBlankPage;
}

// Background of one line into line[0..255]; `scratch` must hold 264 bytes.
void DrawBackground(Console& c, uint8_t* line, uint8_t* scratch) {
    const Ppu& p = c.ppu;
    const PpuState& s = p.state;
    const uint32_t patternBase = (s.control & kControlBackgroundTable) ? 256 : 0;
    const uint32_t v = s.renderAddress;
    const uint32_t fineX = s.fineX & 7;
    const uint32_t fineY = (v >> 12) & 7;
    const uint8_t* page = NametablePage(p, v >> 10);
    uint32_t offset = v & 0x3FF;
    // Tile k is written at scratch[8k]; the line starts at scratch[fineX]. The first tile
    // belonging to the next nametable to the right is tile 32 - coarse X.
    const uint32_t switchTile = 32 - (v & 31);
    const uint32_t tiles = fineX ? 33 : 32;
    const BackgroundPatternHook backgroundHook = s.backgroundPatternHook;
    const ChrLatchHook latchHook = s.chrLatchHook;

    if (!backgroundHook && !latchHook) {
        for (uint32_t k = 0; k < tiles; ++k) {
            if (k == switchTile) {
                page = NametablePage(p, (v ^ 0x400) >> 10);
                offset = v & 0x3E0;
            }
            const uint32_t tile = page[offset] + patternBase;
            const uint32_t attribute =
                (page[960 + p.attributeIndex[offset]] >> p.attributeShift[offset]) & 3;
            const uint8_t* row = PatternRow(p, (tile * 8 + fineY) * 2);
            uint64_t pixels;
            std::memcpy(&pixels, row, 8);
            pixels |= attribute * 0x0404040404040404ull;
            std::memcpy(scratch + k * 8, &pixels, 8);
            ++offset;
        }
        std::memcpy(line, scratch + fineX, 256);
        return;
    }

    // With board hooks: the row may come from the board, and tiles $FD-$FF flip CHR latches.
    uint32_t startColumn = fineX;
    uint32_t lastLatch = ~0u;
    for (uint32_t k = 0; k < tiles; ++k) {
        if (k == switchTile) {
            page = NametablePage(p, (v ^ 0x400) >> 10);
            offset = v & 0x3E0;
        }
        const uint32_t tile = page[offset] + patternBase;
        uint32_t attribute4 =
            ((page[960 + p.attributeIndex[offset]] >> p.attributeShift[offset]) & 3) * 4;
        const uint32_t pixelIndex = (tile * 8 + fineY) * 2 + (startColumn >> 2);
        const uint8_t* row = backgroundHook ? backgroundHook(c, offset, pixelIndex, attribute4)
                                            : PatternRow(p, pixelIndex);
        if (!row) row = kBlankPage;
        row += startColumn & 3;
        uint8_t* out = scratch + k * 8 + startColumn;
        const uint8_t add = static_cast<uint8_t>(attribute4 & 12);
        for (uint32_t col = startColumn; col < 8; ++col)
            *out++ = static_cast<uint8_t>(*row++ | add);
        ++offset;
        startColumn = 0;
        if (latchHook && (tile & 0xFF) > 0xFC) {
            const uint32_t address = (tile << 4) | fineY;
            if (address != lastLatch) {
                lastLatch = address;
                latchHook(c, address);
            }
        }
    }
    if (latchHook) {
        // The tile after the last one drawn, row 0; a row past the end of the page wraps.
        latchHook(c, (page[offset & 0x3FF] + patternBase) << 4);
    }
    std::memcpy(line, scratch + fineX, 256);
}

void DrawSprite(Console& c, uint8_t* line, uint8_t* occupied, uint32_t index, uint32_t row,
                bool tall) {
    Ppu& p = c.ppu;
    PpuState& s = p.state;
    const uint8_t* entry = &s.oam[index * 4];
    const uint32_t tileByte = entry[1];
    const uint32_t attributes = entry[2];
    const uint32_t left = entry[3];
    if (attributes & 0x80) row ^= tall ? 15 : 7;
    uint32_t tile;
    if (tall) {
        tile = (tileByte & 0xFE) + ((tileByte & 1) ? 256 : 0) + (row >= 8 ? 1 : 0);
        row &= 7;
    } else {
        tile = tileByte + ((s.control & kControlSpriteTable) ? 256 : 0);
    }
    const uint32_t pixelIndex = (tile * 8 + row) * 2;
    const uint8_t* pixels =
        s.spritePatternHook ? s.spritePatternHook(c, pixelIndex) : PatternRow(p, pixelIndex);
    if (!pixels) pixels = kBlankPage;
    if (s.chrLatchHook && (tile & 0xFF) > 0xFC) s.chrLatchHook(c, (tile << 4) | row);

    const uint32_t flip = (attributes & 0x40) ? 7 : 0;
    const uint8_t colour = static_cast<uint8_t>(16 + (attributes & 3) * 4);
    const bool behind = attributes & 0x20;
    const bool clipLeft = !(s.mask & kMaskSpritesLeft);
    const uint32_t end = left + 8 < 256 ? left + 8 : 256;
    for (uint32_t x = left; x < end; ++x) {
        const uint8_t pixel = pixels[(x - left) ^ flip];
        if (!pixel || occupied[x]) continue;
        occupied[x] = 1;  // the lowest-numbered opaque sprite owns the column, shown or not
        if (x < 8 && clipLeft) continue;
        const uint8_t background = line[x] & 3;
        if (index == 0 && x != 255 && background) s.status |= kStatusSpriteZeroHit;
        if (behind && background) continue;
        line[x] = static_cast<uint8_t>(pixel + colour);
    }
}

void EvaluateSprites(Console& c, uint8_t* line, uint32_t lineNumber) {
    PpuState& s = c.ppu.state;
    const bool tall = s.control & kControlTallSprites;
    const uint32_t height = tall ? 16 : 8;
    const bool draw = s.mask & kMaskSprites;
    uint8_t occupied[264];
    bool cleared = false;
    uint32_t count = 0;
    for (uint32_t i = 0; i < 64; ++i) {
        const uint32_t row = lineNumber - s.oam[i * 4] - 1;  // wraps above the sprite's top
        if (row >= height) continue;
        if (count == 8) {
            s.status |= kStatusOverflow;
            break;
        }
        ++count;
        if (draw) {
            if (!cleared) {
                std::memset(occupied, 0, sizeof occupied);
                cleared = true;
            }
            DrawSprite(c, line, occupied, i, row, tall);
        }
    }
    if (lineNumber == 239) {
        // Sprites starting on line 240 still count towards the overflow of the last line.
        for (uint32_t i = 0; i < 64; ++i) {
            if (s.oam[i * 4] + 1 != 240) continue;
            if (++count >= 8) {
                s.status |= kStatusOverflow;
                break;
            }
        }
    }
}

void IncrementVertical(PpuState& s) {
    uint32_t v = s.renderAddress;
    if ((v & 0x7000) != 0x7000) {
        v += 0x1000;
    } else {
        v &= ~0x7000u;
        uint32_t coarseY = (v >> 5) & 31;
        if (coarseY == 29) {
            coarseY = 0;
            v ^= 0x800;
        } else if (coarseY == 31) {
            coarseY = 0;
        } else {
            ++coarseY;
        }
        v = (v & ~0x3E0u) | (coarseY << 5);
    }
    s.renderAddress = v;
}

}  // namespace

void RenderScanline(Console& c, uint8_t* hostRow, int depth) {
    Ppu& p = c.ppu;
    PpuState& s = p.state;
    const uint32_t lineNumber = s.scanline;
    if (lineNumber >= 240) return;
    uint8_t* line = p.frameBuffer[lineNumber].data();

    s.renderAddress = (s.renderAddress & ~0x41Fu) | (s.latchAddress & 0x41F);

    if (s.mask & kMaskBackground) {
        uint8_t scratch[264];
        DrawBackground(c, line, scratch);
        if (!(s.mask & kMaskBackgroundLeft)) std::memset(line, 0, 8);
    } else {
        std::memset(line, 0, 256);
    }

    if (s.mask & (kMaskBackground | kMaskSprites)) {
        EvaluateSprites(c, line, lineNumber);
        IncrementVertical(s);
    }

    if (hostRow) {
        ConvertLine(p, line, hostRow, depth);
    } else {
        ConvertLineToColourIndices(p, line);
    }
}

}  // namespace quil
