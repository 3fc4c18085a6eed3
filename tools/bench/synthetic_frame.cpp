#include "synthetic_frame.h"

#include <cmath>
#include <cstring>

namespace quil {

namespace {

// 5x7 glyphs in 8x8 cells, one string per row ('#' = ink).
struct Glyph {
    char ch;
    const char* rows[7];
};
constexpr Glyph kFont[] = {
    {'A', {" ### ", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'C', {" ####", "#    ", "#    ", "#    ", "#    ", "#    ", " ####"}},
    {'E', {"#####", "#    ", "#    ", "#### ", "#    ", "#    ", "#####"}},
    {'H', {"#   #", "#   #", "#   #", "#####", "#   #", "#   #", "#   #"}},
    {'I', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "#####"}},
    {'L', {"#    ", "#    ", "#    ", "#    ", "#    ", "#    ", "#####"}},
    {'N', {"#   #", "##  #", "# # #", "#  ##", "#   #", "#   #", "#   #"}},
    {'Q', {" ### ", "#   #", "#   #", "#   #", "# # #", "#  # ", " ## #"}},
    {'S', {" ####", "#    ", "#    ", " ### ", "    #", "    #", "#### "}},
    {'T', {"#####", "  #  ", "  #  ", "  #  ", "  #  ", "  #  ", "  #  "}},
    {'U', {"#   #", "#   #", "#   #", "#   #", "#   #", "#   #", " ### "}},
    {'X', {"#   #", "#   #", " # # ", "  #  ", " # # ", "#   #", "#   #"}},
    {'1', {"  #  ", " ##  ", "  #  ", "  #  ", "  #  ", "  #  ", " ### "}},
    {'2', {" ### ", "#   #", "    #", "   # ", "  #  ", " #   ", "#####"}},
    {'-', {"     ", "     ", "     ", "#####", "     ", "     ", "     "}},
};

struct Canvas {
    IndexFrame f{};
    void Set(int x, int y, uint8_t c) {
        if (x >= 0 && x < 256 && y >= 0 && y < 240) f[y][x] = c;
    }
    void Fill(int x0, int y0, int x1, int y1, uint8_t c) {
        for (int y = y0; y < y1; ++y) {
            for (int x = x0; x < x1; ++x) Set(x, y, c);
        }
    }
    void Text(int x, int y, const char* s, uint8_t c) {
        for (; *s; ++s, x += 8) {
            for (const Glyph& g : kFont) {
                if (g.ch != *s) continue;
                for (int r = 0; r < 7; ++r) {
                    for (int k = 0; k < 5; ++k) {
                        if (g.rows[r][k] == '#') Set(x + k, y + r, c);
                    }
                }
            }
        }
    }
    // A one-pixel line by the usual integer stepping.
    void Line(int x0, int y0, int x1, int y1, uint8_t c) {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            Set(x0, y0, c);
            if (x0 == x1 && y0 == y1) break;
            const int e2 = 2 * err;
            if (e2 >= dy) err += dy, x0 += sx;
            if (e2 <= dx) err += dx, y0 += sy;
        }
    }
    void Circle(int cx, int cy, int r, uint8_t c) {
        for (int a = 0; a < 720; ++a) {
            const double t = a * 3.14159265358979 / 360;
            Set(cx + static_cast<int>(std::lround(r * std::cos(t))),
                cy + static_cast<int>(std::lround(r * std::sin(t))), c);
        }
    }
};

// A 16x16 mushroom-like sprite: '.' transparent, 'o' outline, 'r' cap, 'w' spots, 's' stem.
constexpr const char* kSprite[16] = {
    "     oooooo     ", "   oorrrrwwoo   ", "  orrrrrrwwwwo  ", " owwrrrrrrwwwro ",
    " owwwrrrrrrrrro ", "orwwwrrrrrrrrrro", "orrwrrrwwwwrrrro", "orrrrrwwwwwwrrro",
    "orrrrrwwwwwwrrro", "owwrrrwwwwwwrrwo", " oooooooooooooo ", "   osssoosssso  ",
    "   osssssssssso ", "   osssssssssso ", "    osssssssso  ", "     oooooooo   ",
};

}  // namespace

IndexFrame MakeSyntheticFrame() {
    Canvas cv;
    cv.Fill(0, 0, 256, 240, 0x0F);

    // Rows 8-71, left: white text and thin lines on black.
    cv.Text(8, 12, "QUIL HQX", 0x30);
    cv.Text(8, 24, "2XSAI NTSC", 0x30);
    cv.Line(8, 36, 40, 68, 0x30);    // 45 degrees
    cv.Line(44, 36, 108, 68, 0x2A);  // slope 1/2
    cv.Line(44, 68, 60, 36, 0x16);   // slope 2
    cv.Circle(96, 52, 14, 0x28);

    // Rows 8-71, right: sky, a cloud and a sprite.
    cv.Fill(128, 8, 256, 72, 0x21);
    for (int y = 14; y < 38; ++y) {
        for (int x = 140; x < 200; ++x) {
            const double a = (x - 160) / 20.0, b = (y - 26) / 10.0;
            const double c = (x - 182) / 14.0, d = (y - 28) / 8.0;
            if (a * a + b * b < 1 || c * c + d * d < 1) cv.Set(x, y, 0x30);
        }
    }
    for (int y = 0; y < 16; ++y) {
        for (int x = 0; x < 16; ++x) {
            const char p = kSprite[y][x];
            const uint8_t c = p == 'o'   ? 0x0F
                              : p == 'r' ? 0x16
                              : p == 'w' ? 0x30
                              : p == 's' ? 0x37
                                         : 0;
            if (c) cv.Set(220 + x, 48 + y, c);
        }
    }

    // Rows 72-103: colour bars.
    const uint8_t bars[8] = {0x30, 0x28, 0x2C, 0x2A, 0x24, 0x16, 0x12, 0x0F};
    for (int i = 0; i < 8; ++i) cv.Fill(32 * i, 72, 32 * i + 32, 104, bars[i]);

    // Rows 104-135: 1-pixel stripes, 2-pixel stripes, a dither, a grey ramp.
    for (int y = 104; y < 136; ++y) {
        for (int x = 0; x < 64; ++x) cv.Set(x, y, (x & 1) ? 0x30 : 0x0F);
        for (int x = 64; x < 128; ++x) cv.Set(x, y, (x & 2) ? 0x30 : 0x0F);
        for (int x = 128; x < 192; ++x) cv.Set(x, y, ((x + y) & 1) ? 0x16 : 0x30);
    }
    const uint8_t greys[6] = {0x0F, 0x2D, 0x00, 0x10, 0x3D, 0x20};
    for (int i = 0; i < 6; ++i) cv.Fill(192 + 11 * i, 104, 192 + 11 * i + 11, 136, greys[i]);

    // Rows 136-231: sky with a hill of 45 and 30 degree slopes, a pipe and bricks.
    cv.Fill(0, 136, 256, 200, 0x22);
    for (int y = 150; y < 200; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int up = 200 - y;
            if (x > 20 + up && x < 180 - 2 * up) cv.Set(x, y, 0x1A);
        }
    }
    cv.Text(56, 176, "1-1", 0x30);
    cv.Fill(170, 160, 202, 200, 0x0F);
    cv.Fill(171, 161, 201, 200, 0x1A);
    cv.Fill(176, 161, 180, 200, 0x2A);
    cv.Fill(166, 150, 206, 162, 0x0F);
    cv.Fill(167, 151, 205, 161, 0x1A);
    cv.Fill(172, 151, 176, 161, 0x2A);
    for (int y = 200; y < 232; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int row = (y - 200) / 8, off = (row & 1) * 8;
            const bool mortar = ((y - 200) % 8 == 7) || ((x + off) % 16 == 15);
            const bool light = ((y - 200) % 8 == 0) || ((x + off) % 16 == 0);
            cv.Set(x, y, mortar ? 0x0F : light ? 0x27 : 0x17);
        }
    }
    return cv.f;
}

}  // namespace quil
