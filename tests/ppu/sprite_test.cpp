// Sprites on screen: placement, flips, sizes, priority, clipping, sprite 0 hit and overflow.
#include <gtest/gtest.h>

#include "ppu/ppu.h"
#include "support/ppu_harness.h"

namespace quil {
namespace {

using test::DefineTile;
using test::FillVideo;
using test::HideSprites;
using test::PpuHarness;
using test::RenderLine;
using test::RenderLines;
using test::RowText;
using test::SetScroll;
using test::SetSprite;
using test::SolidTile;
using test::StartFrame;
using test::Write;

constexpr uint8_t kShowAll = 0x1E;

// Tile 1 solid 1, tile 2 solid 2, tile 5 an asymmetric shape (row 0 "12300000", row 7
// "00000003"), tile 6 a frame only in its top row.
struct SpriteScene {
    explicit SpriteScene(uint8_t control = 0x00, uint8_t mask = kShowAll) {
        Console& con = h.c();
        SolidTile(con, 1, 1);
        SolidTile(con, 2, 2);
        DefineTile(con, 5,
                   {"12300000", "00000000", "00000000", "00000000", "00000000", "00000000",
                    "00000000", "00000003"});
        HideSprites(con);
        SetScroll(con, control, 0, 0);
        Write(con, 0x2001, mask);
        StartFrame(con);
    }
    Console& c() { return h.c(); }
    PpuHarness h;
};

TEST(Sprites, PlacementIsOneLineBelowY) {
    SpriteScene s;
    Console& c = s.c();
    SetSprite(c, 0, 10, 1, 0x02, 20);  // palette 2: index 16 + 8 + 1 = 25 ('P')
    SetSprite(c, 1, 0, 2, 0x00, 100);  // Y = 0 first shows on line 1
    SetSprite(c, 2, 255, 1, 0x00, 0);  // Y = 255 never shows
    RenderLines(c, 239);
    EXPECT_EQ(RowText(c, 10, 18, 12), "000000000000");
    EXPECT_EQ(RowText(c, 11, 18, 12), "00PPPPPPPP00");
    EXPECT_EQ(RowText(c, 18, 18, 12), "00PPPPPPPP00");
    EXPECT_EQ(RowText(c, 19, 18, 12), "000000000000");
    EXPECT_EQ(RowText(c, 0, 100, 8), "00000000");
    EXPECT_EQ(RowText(c, 1, 100, 8), "IIIIIIII");
    EXPECT_EQ(RowText(c, 8, 100, 8), "IIIIIIII");
    for (uint32_t line = 0; line < 240; ++line) EXPECT_NE(RowText(c, line, 0, 1), "H") << line;
}

TEST(Sprites, YFrom239UpNeverShowsNorCounts) {
    for (uint8_t control : {0x00, 0x20}) {
        SpriteScene s(control);
        Console& c = s.c();
        for (int i = 0; i < 17; ++i) SetSprite(c, i, static_cast<uint8_t>(239 + i), 2, 0, 40);
        RenderLines(c, 20);
        for (uint32_t line = 0; line <= 20; ++line) {
            EXPECT_EQ(RowText(c, line, 40, 1), "0") << "control " << int(control) << " " << line;
        }
        EXPECT_EQ(c.ppu.state.status & 0x20, 0);
    }
}

TEST(Sprites, RightEdgeCutsAtColumn255) {
    SpriteScene s;
    Console& c = s.c();
    SetSprite(c, 0, 0, 1, 0x00, 252);
    RenderLine(c, 1);
    EXPECT_EQ(RowText(c, 1, 248, 8), "0000HHHH");
}

TEST(Sprites, FlipsOfEightByEight) {
    struct Case {
        uint8_t attributes;
        const char* top;     // line of the sprite's first row
        const char* bottom;  // line of its last row
    };
    const Case cases[] = {
        {0x00, "HIJ00000", "0000000J"},
        {0x40, "00000JIH", "J0000000"},
        {0x80, "0000000J", "HIJ00000"},
        {0xC0, "J0000000", "00000JIH"},
    };
    for (const Case& k : cases) {
        SpriteScene s;
        Console& c = s.c();
        SetSprite(c, 0, 49, 5, k.attributes, 40);
        RenderLines(c, 57);
        EXPECT_EQ(RowText(c, 50, 40, 8), k.top) << int(k.attributes);
        EXPECT_EQ(RowText(c, 57, 40, 8), k.bottom) << int(k.attributes);
    }
}

TEST(Sprites, PatternTableOfEightByEightAndEightBySixteen) {
    struct Case {
        uint8_t control;
        uint8_t tile;
        uint8_t attributes;
        const char* rows;  // the sprite's first column on its 16 lines
    };
    // Column 0 of the tiles: $004 all 3, $005 all 1, $104 all 2, $105 rows 1 2 3 1 2 3 1 2.
    const Case cases[] = {
        {0x00, 0x05, 0x00, "HHHHHHHH00000000"},
        {0x08, 0x05, 0x00, "HIJHIJHI00000000"},  // control bit 3: the $1000 table
        {0x20, 0x04, 0x00, "JJJJJJJJHHHHHHHH"},  // 8x16: tiles $004 then $005
        {0x28, 0x04, 0x00, "JJJJJJJJHHHHHHHH"},  // bit 3 has no say for 8x16
        {0x20, 0x05, 0x00, "IIIIIIIIHIJHIJHI"},  // odd: $104 then $105
        {0x20, 0x05, 0x80, "IHJIHJIHIIIIIIII"},  // vertical flip runs through both halves
    };
    for (const Case& k : cases) {
        PpuHarness h;
        Console& c = h.c();
        SolidTile(c, 0x004, 3);
        SolidTile(c, 0x005, 1);
        SolidTile(c, 0x104, 2);
        DefineTile(c, 0x105,
                   {"10000000", "20000000", "30000000", "10000000", "20000000", "30000000",
                    "10000000", "20000000"});
        HideSprites(c);
        SetScroll(c, k.control, 0, 0);
        Write(c, 0x2001, kShowAll);
        StartFrame(c);
        SetSprite(c, 0, 99, k.tile, k.attributes, 8);
        RenderLines(c, 115);
        std::string column;
        for (uint32_t line = 100; line < 116; ++line) column += RowText(c, line, 8, 1);
        EXPECT_EQ(column, k.rows) << "control " << int(k.control) << " tile " << int(k.tile)
                                  << " attributes " << int(k.attributes);
    }
}

TEST(Sprites, EightBySixteenRowFlipAcrossHalves) {
    SpriteScene s(0x20);
    Console& c = s.c();
    DefineTile(c, 0x0B,
               {"00000000", "00000000", "00000000", "00000000", "00000000", "00000000", "00000000",
                "00000003"});
    SetSprite(c, 0, 29, 0x0A, 0x80, 0);  // tiles $00A (empty) on top, $00B below; flipped
    RenderLines(c, 45);
    EXPECT_EQ(RowText(c, 30, 7, 1), "J") << "the bottom tile's last row is the first line";
    EXPECT_EQ(RowText(c, 45, 7, 1), "0");
}

TEST(Sprites, PriorityAndLowestIndexRule) {
    SpriteScene s;
    Console& c = s.c();
    // Background: tile 1 in columns 2-3 of row 0 (pixels 16-31), transparent elsewhere.
    FillVideo(c, 0x2002, 2, 1);
    SetScroll(c, 0x00, 0, 0);
    StartFrame(c);
    SetSprite(c, 0, 0, 2, 0x20, 12);  // behind the background, pixels 12-19
    SetSprite(c, 1, 0, 1, 0x01, 16);  // in front, pixels 16-23, palette 1
    SetSprite(c, 2, 0, 1, 0x22, 28);  // behind, pixels 28-35
    RenderLine(c, 1);
    // 12-15: sprite 0 over a transparent background; 16-19: sprite 0 owns the columns but is
    // behind the background, so sprite 1 does not show there; 20-23: sprite 1 in front;
    // 24-27: background; 28-31: sprite 2 behind the background; 32-35: sprite 2 shown.
    EXPECT_EQ(RowText(c, 1, 12, 24), "IIII1111LLLL11111111PPPP");
}

TEST(Sprites, LeftColumnClipping) {
    struct Case {
        uint8_t mask;
        const char* first16;
    };
    const Case cases[] = {
        {0x1E, "HHHHHHHHHHHH1111"},
        {0x1A, "11111111HHHH1111"},  // sprites clipped: the background shows
        {0x1C, "HHHHHHHHHHHH1111"},  // background clipped: the sprites still show
        {0x18, "00000000HHHH1111"},
    };
    for (const Case& k : cases) {
        SpriteScene s(0x00, k.mask);
        Console& c = s.c();
        FillVideo(c, 0x2000, 2, 1);  // background pixels 0-15 opaque (sprites in front)
        SetScroll(c, 0x00, 0, 0);
        StartFrame(c);
        SetSprite(c, 0, 0, 1, 0x00, 0);
        SetSprite(c, 1, 0, 1, 0x00, 4);
        RenderLine(c, 1);
        EXPECT_EQ(RowText(c, 1, 0, 16), k.first16) << int(k.mask);
    }
}

TEST(Sprites, SpriteZeroHit) {
    struct Case {
        const char* what;
        uint8_t mask;
        uint8_t spriteX;
        uint8_t attributes;
        uint32_t backgroundColumn;  // the single opaque background tile column
        bool hit;
    };
    const Case cases[] = {
        {"overlap", 0x1E, 40, 0x00, 5, true},
        {"behind the background still hits", 0x1E, 40, 0x20, 5, true},
        {"no overlap", 0x1E, 60, 0x00, 5, false},
        {"only at x = 255", 0x1E, 255, 0x00, 31, false},
        {"at x = 254", 0x1E, 254, 0x00, 31, true},
        {"left columns, all shown", 0x1E, 0, 0x00, 0, true},
        {"left columns, background clipped", 0x1C, 0, 0x00, 0, false},
        {"left columns, sprites clipped", 0x1A, 0, 0x00, 0, false},
        {"background off", 0x14, 40, 0x00, 5, false},
        {"sprites off", 0x0A, 40, 0x00, 5, false},
    };
    for (const Case& k : cases) {
        SpriteScene s(0x00, k.mask);
        Console& c = s.c();
        test::WriteVideo(c, static_cast<uint16_t>(0x2000 + 32 + k.backgroundColumn), {1});
        SetScroll(c, 0x00, 0, 0);
        StartFrame(c);
        SetSprite(c, 0, 7, 1, k.attributes, k.spriteX);
        RenderLines(c, 7);
        EXPECT_EQ(c.ppu.state.status & 0x40, 0) << k.what << ": not before the sprite's line";
        RenderLine(c, 8);
        EXPECT_EQ((c.ppu.state.status & 0x40) != 0, k.hit) << k.what;
    }
}

TEST(Sprites, OnlySpriteZeroHits) {
    SpriteScene s;
    Console& c = s.c();
    FillVideo(c, 0x2000, 32, 1);
    SetScroll(c, 0x00, 0, 0);
    StartFrame(c);
    SetSprite(c, 0, 100, 1, 0x00, 40);
    SetSprite(c, 1, 0, 1, 0x00, 40);
    RenderLine(c, 1);
    EXPECT_EQ(c.ppu.state.status & 0x40, 0);
}

TEST(Sprites, EightPerLineAndOverflow) {
    struct Case {
        const char* what;
        uint8_t mask;
        int sprites;  // on one line, 10 pixels apart, lowest index leftmost
        bool overflow;
        int drawn;
    };
    const Case cases[] = {
        {"eight", kShowAll, 8, false, 8},         {"nine", kShowAll, 9, true, 8},
        {"twelve", kShowAll, 12, true, 8},        {"nine, sprites hidden", 0x0A, 9, true, 0},
        {"nine, sprites only", 0x14, 9, true, 8}, {"nine, rendering off", 0x00, 9, false, 0},
    };
    for (const Case& k : cases) {
        SpriteScene s(0x00, k.mask);
        Console& c = s.c();
        for (int i = 0; i < k.sprites; ++i) {
            SetSprite(c, 10 + i, 49, 1, 0x00, static_cast<uint8_t>(i * 10));
        }
        RenderLine(c, 49);
        EXPECT_EQ(c.ppu.state.status & 0x20, 0) << k.what << ": not before the line";
        RenderLine(c, 50);
        EXPECT_EQ((c.ppu.state.status & 0x20) != 0, k.overflow) << k.what;
        int drawn = 0;
        for (int i = 0; i < k.sprites; ++i) drawn += c.ppu.frameBuffer[50][i * 10 + 4] == 17;
        EXPECT_EQ(drawn, k.drawn) << k.what;
    }
}

TEST(Sprites, OverflowOnTheLastLineCountsSpritesStartingBelow) {
    struct Case {
        int onLine;  // sprites covering line 239
        int below;   // sprites with Y = 239 (first row on line 240)
        bool overflow;
    };
    const Case cases[] = {{7, 0, false}, {7, 1, true}, {0, 8, true}, {0, 7, false}, {8, 1, true}};
    for (const Case& k : cases) {
        SpriteScene s;
        Console& c = s.c();
        int index = 0;
        for (int i = 0; i < k.below; ++i) SetSprite(c, index++, 239, 1, 0x00, 0);
        for (int i = 0; i < k.onLine; ++i) SetSprite(c, index++, 235, 1, 0x00, 0);
        RenderLine(c, 238);
        EXPECT_EQ(c.ppu.state.status & 0x20, 0);
        RenderLine(c, 239);
        EXPECT_EQ((c.ppu.state.status & 0x20) != 0, k.overflow) << k.onLine << "+" << k.below;
    }
}

}  // namespace
}  // namespace quil
