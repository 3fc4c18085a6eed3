// A small built-in font for the player's information screen: 5 x 7 glyphs (with two rows for
// descenders) on a 6-pixel advance, drawn into 256 x 240 host surfaces of any depth.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace quil {

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphRows = 9;     // 7 above the baseline, 2 below
inline constexpr int kGlyphAdvance = 6;  // pixels from one character to the next
// Text is placed by the top-left corner of an 18-pixel line; the glyphs start this far down.
inline constexpr int kGlyphTop = 4;

// One glyph: a row per entry, bit 4 the leftmost column.
using GlyphBits = std::array<uint8_t, kGlyphRows>;

// The glyph of a printable ASCII character; '?' for any other byte.
const GlyphBits& GlyphFor(char ch);

// A host surface: rows pitch bytes apart, depth 15, 16, 24 or 32 bits per pixel.
struct HostSurface {
    uint8_t* pixels = nullptr;
    uint32_t pitch = 0;
    int depth = 32;
    int width = 256;
    int height = 240;
};

// The host pixel of a 0x00RRGGBB colour at the surface's depth.
uint32_t HostPixel(uint32_t rgb, int depth);
// Fills the rectangle (clipped to the surface) with a colour.
void FillRect(const HostSurface& s, int x, int y, int width, int height, uint32_t rgb);
// Draws the text's set pixels in colour (the background stays), clipped to the surface.
void DrawText(const HostSurface& s, int x, int y, std::string_view text, uint32_t rgb);

}  // namespace quil
