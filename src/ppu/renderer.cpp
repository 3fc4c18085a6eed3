#include "ppu/renderer.h"

#include <bit>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "ppu/line_conversion.h"

namespace quil {

// Eight pixels are handled as one 64-bit word with byte j = column j.
static_assert(std::endian::native == std::endian::little);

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

constexpr uint64_t kBytes01 = 0x0101010101010101ull;

inline uint64_t Load64(const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
}
inline void Store64(uint8_t* p, uint64_t v) {
    std::memcpy(p, &v, 8);
}
// 0xFF in every byte whose pattern value (bits 0-1) is non-zero, 0x00 elsewhere.
inline uint64_t OpaqueBytes(uint64_t pixels) {
    return ((pixels | (pixels >> 1)) & kBytes01) * 0xFF;
}

// Pattern rows of the background table at the line's fine Y: four pages of 64 tiles, or one
// base when the four pages lie one after the other (the usual CHR ROM and CHR RAM layout).
struct TileRows {
    const uint8_t* pages[4];
    bool contiguous;
    const uint8_t* Row(uint32_t tile) const {
        return contiguous ? pages[0] + tile * 64 : pages[tile >> 6] + (tile & 63) * 64;
    }
};

// Tiles `count` onward from `offset` of one nametable page into out[0], out[8], ... without
// board hooks. The run stays within one tile row.
template <bool kContiguous>
void DrawTileRun(const uint8_t* page, uint32_t offset, uint32_t count, const TileRows& rows,
                 uint8_t* out) {
    static constexpr uint64_t kAttribute[4] = {0, 4 * kBytes01, 8 * kBytes01, 12 * kBytes01};
    TileRows r = rows;
    r.contiguous = kContiguous;
    // Within one tile row the attribute byte is chosen by coarse X / 4 and its 2-bit field by
    // coarse X bit 1; the row's part of both is fixed. Aligned groups of four tiles share a
    // byte, so the middle of the run goes four tiles at a time.
    const uint8_t* attributes = page + 960 + ((offset >> 4) & 56);
    const uint32_t rowShift = (offset >> 4) & 4;
    auto single = [&](uint32_t o, uint8_t* dst) {
        const uint32_t field = (attributes[(o >> 2) & 7] >> (rowShift + (o & 2))) & 3;
        Store64(dst, Load64(r.Row(page[o])) | kAttribute[field]);
    };
    const uint32_t end = offset + count;
    for (; (offset & 3) && offset < end; ++offset, out += 8) single(offset, out);
    for (; offset + 4 <= end; offset += 4, out += 32) {
        const uint32_t byte = attributes[(offset >> 2) & 7] >> rowShift;
        const uint64_t first = kAttribute[byte & 3];
        const uint64_t second = kAttribute[(byte >> 2) & 3];
        Store64(out, Load64(r.Row(page[offset])) | first);
        Store64(out + 8, Load64(r.Row(page[offset + 1])) | first);
        Store64(out + 16, Load64(r.Row(page[offset + 2])) | second);
        Store64(out + 24, Load64(r.Row(page[offset + 3])) | second);
    }
    for (; offset < end; ++offset, out += 8) single(offset, out);
}

void DrawTiles(const uint8_t* page, uint32_t offset, uint32_t count, const TileRows& rows,
               uint8_t* out) {
    if (rows.contiguous) {
        DrawTileRun<true>(page, offset, count, rows, out);
    } else {
        DrawTileRun<false>(page, offset, count, rows, out);
    }
}

// Background of one line into line[0..255], where line = scratch + fine X; `scratch` holds
// tile k at scratch[8k] and must have room for 33 tiles.
void DrawBackground(Console& c, uint8_t* scratch) {
    const Ppu& p = c.ppu;
    const PpuState& s = p.state;
    const uint32_t patternBase = (s.control & kControlBackgroundTable) ? 256 : 0;
    const uint32_t v = s.renderAddress;
    const uint32_t fineX = s.fineX & 7;
    const uint32_t fineY = (v >> 12) & 7;
    const uint8_t* page = NametablePage(p, v >> 10);
    uint32_t offset = v & 0x3FF;
    // The first tile belonging to the next nametable to the right is tile 32 - coarse X.
    const uint32_t switchTile = 32 - (v & 31);
    const uint32_t tiles = fineX ? 33 : 32;
    const BackgroundPatternHook backgroundHook = s.backgroundPatternHook;
    const ChrLatchHook latchHook = s.chrLatchHook;

    if (!backgroundHook && !latchHook) {
        // Nothing can switch pages during the line: resolve the table's four pages once.
        TileRows rows;
        for (uint32_t i = 0; i < 4; ++i) {
            const uint8_t* pixels = p.patternPixels[(patternBase >> 6) + i];
            rows.pages[i] = (pixels ? pixels : kBlankPage) + fineY * 8;
        }
        rows.contiguous = rows.pages[1] == rows.pages[0] + 4096 &&
                          rows.pages[2] == rows.pages[0] + 8192 &&
                          rows.pages[3] == rows.pages[0] + 12288;
        const uint32_t first = tiles < switchTile ? tiles : switchTile;
        DrawTiles(page, offset, first, rows, scratch);
        if (tiles > first) {
            DrawTiles(NametablePage(p, (v ^ 0x400) >> 10), v & 0x3E0, tiles - first, rows,
                      scratch + first * 8);
        }
        return;
    }

    // With board hooks: the row may come from the board, and tiles $FD-$FF flip CHR latches
    // that switch pattern pages for the tiles after them.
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
}

// Draws the 8 pixels of one sprite row at once, a byte per column. `line` and `occupied`
// must have 8 bytes of room past column 255. Occupancy bytes are 0xFF once taken.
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
    const uint8_t* pattern =
        s.spritePatternHook ? s.spritePatternHook(c, pixelIndex) : PatternRow(p, pixelIndex);
    if (!pattern) pattern = kBlankPage;
    if (s.chrLatchHook && (tile & 0xFF) > 0xFC) s.chrLatchHook(c, (tile << 4) | row);

    // Byte j of each word is screen column left + j.
    uint64_t pixels = Load64(pattern);
    if (attributes & 0x40) pixels = __builtin_bswap64(pixels);
    uint64_t columns = ~0ull;  // columns below 256
    if (left > 248) columns = (1ull << ((256 - left) * 8)) - 1;
    uint64_t shown = columns;  // not clipped at the left
    if (left < 8 && !(s.mask & kMaskSpritesLeft)) shown = left ? ~0ull << ((8 - left) * 8) : 0;
    uint64_t hitColumns = shown;  // sprite 0 hit: not at 255
    if (left + 7 >= 255) hitColumns &= ~(0xFFull << ((255 - left) * 8));

    const uint64_t taken = Load64(occupied + left);
    const uint64_t mine = OpaqueBytes(pixels) & ~taken & columns;
    Store64(occupied + left, taken | mine);  // the lowest-numbered opaque sprite owns the column
    const uint64_t visible = mine & shown;
    const uint64_t background = Load64(line + left);
    const uint64_t backgroundOpaque = OpaqueBytes(background);
    if (index == 0 && (visible & backgroundOpaque & hitColumns)) s.status |= kStatusSpriteZeroHit;
    const uint64_t drawn = (attributes & 0x20) ? visible & ~backgroundOpaque : visible;
    const uint64_t colour = (16 + (attributes & 3) * 4) * kBytes01;
    Store64(line + left, (background & ~drawn) | ((pixels + colour) & drawn));
}

// Bit i set for each sprite i whose rows cover `line`.
uint64_t SpritesOnLine(const PpuState& s, uint32_t lineNumber, uint32_t height) {
    uint64_t found = 0;
#if defined(__SSE2__)
    // Sixteen sprites at a time: their Y bytes are packed together, and row = line - Y - 1 is
    // in range when it is below height as a byte. A negative row can wrap into that range
    // only for Y >= 240, and such a sprite never shows, so those are left out.
    const __m128i lineMinus1 = _mm_set1_epi8(static_cast<char>(lineNumber - 1));
    const __m128i last = _mm_set1_epi8(static_cast<char>(height - 1));
    const __m128i lastVisibleY = _mm_set1_epi8(static_cast<char>(239));
    const __m128i yMask = _mm_set1_epi32(0xFF);
    const __m128i zero = _mm_setzero_si128();
    const __m128i* oam = reinterpret_cast<const __m128i*>(s.oam.data());
    for (uint32_t group = 0; group < 4; ++group, oam += 4) {
        const __m128i a = _mm_and_si128(_mm_loadu_si128(oam), yMask);
        const __m128i b = _mm_and_si128(_mm_loadu_si128(oam + 1), yMask);
        const __m128i c = _mm_and_si128(_mm_loadu_si128(oam + 2), yMask);
        const __m128i d = _mm_and_si128(_mm_loadu_si128(oam + 3), yMask);
        const __m128i y = _mm_packus_epi16(_mm_packs_epi32(a, b), _mm_packs_epi32(c, d));
        const __m128i rows = _mm_sub_epi8(lineMinus1, y);
        const __m128i inRange = _mm_and_si128(_mm_cmpeq_epi8(_mm_subs_epu8(rows, last), zero),
                                              _mm_cmpeq_epi8(_mm_subs_epu8(y, lastVisibleY), zero));
        const uint32_t bits = static_cast<uint32_t>(_mm_movemask_epi8(inRange));
        found |= static_cast<uint64_t>(bits) << (group * 16);
    }
#else
    for (uint32_t i = 0; i < 64; ++i) {
        if (lineNumber - s.oam[i * 4] - 1 < height) found |= 1ull << i;
    }
#endif
    return found;
}

// Sprite evaluation and drawing of one line (line = the line's 256 bytes with 8 spare).
void EvaluateSprites(Console& c, uint8_t* line, uint32_t lineNumber) {
    PpuState& s = c.ppu.state;
    const bool tall = s.control & kControlTallSprites;
    const uint32_t height = tall ? 16 : 8;
    const bool draw = s.mask & kMaskSprites;
    uint64_t found = SpritesOnLine(s, lineNumber, height);
    uint32_t count = 0;
    if (found) {
        alignas(8) uint8_t occupied[264];
        std::memset(occupied, 0, sizeof occupied);
        while (found) {
            const uint32_t i = static_cast<uint32_t>(__builtin_ctzll(found));
            found &= found - 1;
            if (count == 8) {
                s.status |= kStatusOverflow;
                break;
            }
            ++count;
            if (draw) DrawSprite(c, line, occupied, i, lineNumber - s.oam[i * 4] - 1, tall);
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

    s.renderAddress = (s.renderAddress & ~0x41Fu) | (s.latchAddress & 0x41F);

    // The line is assembled in a scratch buffer with room on both sides (fine X before it,
    // a tile's worth after it), then copied into the frame buffer.
    alignas(8) uint8_t scratch[8 + 264];
    uint8_t* line = scratch;
    if (s.mask & kMaskBackground) {
        DrawBackground(c, scratch);
        line = scratch + (s.fineX & 7);
        if (!(s.mask & kMaskBackgroundLeft)) std::memset(line, 0, 8);
    } else {
        std::memset(line, 0, 256);
    }
    std::memset(line + 256, 0, 8);  // sprites at the right edge read (but never show) these

    if (s.mask & (kMaskBackground | kMaskSprites)) {
        EvaluateSprites(c, line, lineNumber);
        IncrementVertical(s);
    }

    uint8_t* row = p.frameBuffer[lineNumber].data();
    std::memcpy(row, line, 256);
    if (hostRow) {
        ConvertLine(p, row, hostRow, depth);
    } else {
        ConvertLineToColourIndices(p, row);
    }
}

}  // namespace quil
