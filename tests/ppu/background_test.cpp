// The background as it appears on screen: scrolling, nametable switches, attributes, clipping.
#include <gtest/gtest.h>

#include "ppu/ppu.h"
#include "support/ppu_harness.h"

namespace quil {
namespace {

using test::DefineTile;
using test::FillVideo;
using test::PpuHarness;
using test::RenderLine;
using test::RenderLines;
using test::RowText;
using test::SetScroll;
using test::SolidTile;
using test::StartFrame;
using test::Write;
using test::WriteVideo;

constexpr uint8_t kShowAll = 0x1E;  // background and sprites, left columns included

// Tiles 1-3 are solid in their own value; tile 4 has row r in value r & 3.
void DefineBasicTiles(Console& c) {
    SolidTile(c, 1, 1);
    SolidTile(c, 2, 2);
    SolidTile(c, 3, 3);
    DefineTile(c, 4,
               {"00000000", "11111111", "22222222", "33333333", "00000000", "11111111", "22222222",
                "33333333"});
}

TEST(Background, FineScrollAcrossTheNametableSwitch) {
    PpuHarness h(kMirrorVertical);
    Console& c = h.c();
    DefineBasicTiles(c);
    WriteVideo(c, 0x201F, {1});  // left nametable, column 31
    FillVideo(c, 0x2400, 32, 2);
    WriteVideo(c, 0x2401, {3});
    WriteVideo(c, 0x241F, {3});
    SetScroll(c, 0x00, 31 * 8 + 5, 0);
    Write(c, 0x2001, kShowAll);
    StartFrame(c);
    RenderLine(c, 0);
    EXPECT_EQ(RowText(c, 0, 0, 20), "11122222222333333332");
    EXPECT_EQ(RowText(c, 0, 248, 8), "22233333") << "the last tile is cut after fine X pixels";
}

TEST(Background, CoarseAndFineScrollTable) {
    // Nametable $2000 holds tile 1 in column 3 only; $2400 (vertical mirroring) tile 2 in
    // column 0 only. Where does the line show them for each horizontal scroll?
    struct Case {
        uint8_t control;
        uint8_t x;
        int zeros;  // pixels before the tile shows
        int width;  // how much of it shows within the first 40
        char digit;
    };
    const Case cases[] = {
        {0x00, 0, 24, 8, '1'},   {0x00, 4, 20, 8, '1'},   {0x00, 24, 0, 8, '1'},
        {0x00, 27, 0, 5, '1'},   {0x01, 0, 0, 8, '2'},     // $2000 bit 0 starts on the right
        {0x01, 248, 32, 8, '1'}, {0x01, 255, 25, 8, '1'},  // right column 31, then the left
    };
    for (const Case& k : cases) {
        PpuHarness h(kMirrorVertical);
        Console& c = h.c();
        DefineBasicTiles(c);
        WriteVideo(c, 0x2003, {1});
        WriteVideo(c, 0x2400, {2});
        SetScroll(c, k.control, k.x, 0);
        Write(c, 0x2001, kShowAll);
        StartFrame(c);
        RenderLine(c, 0);
        const std::string expected = std::string(k.zeros, '0') + std::string(k.width, k.digit) +
                                     std::string(40 - k.zeros - k.width, '0');
        EXPECT_EQ(RowText(c, 0, 0, 40), expected)
            << "control " << int(k.control) << " x " << int(k.x);
    }
}

TEST(Background, RightTableWrapsBackToTheLeftTable) {
    PpuHarness h(kMirrorVertical);
    Console& c = h.c();
    DefineBasicTiles(c);
    WriteVideo(c, 0x2000, {1});
    WriteVideo(c, 0x241F, {2});
    SetScroll(c, 0x01, 31 * 8, 0);  // right table column 31, then the left table
    Write(c, 0x2001, kShowAll);
    StartFrame(c);
    RenderLine(c, 0);
    EXPECT_EQ(RowText(c, 0, 0, 17), "22222222111111110");
}

TEST(Background, VerticalScrollCrossesIntoTheTableBelow) {
    PpuHarness h(kMirrorHorizontal);
    Console& c = h.c();
    DefineBasicTiles(c);
    FillVideo(c, 0x2000 + 29 * 32, 32, 4);  // row 29 of the upper table
    FillVideo(c, 0x2800, 32, 1);            // row 0 of the lower table
    SetScroll(c, 0x00, 0, 29 * 8 + 5);
    Write(c, 0x2001, kShowAll);
    StartFrame(c);
    RenderLines(c, 4);
    const char* expected[] = {"1", "2", "3", "1", "1"};  // fine rows 5, 6, 7, then next table
    for (uint32_t line = 0; line < 5; ++line) {
        EXPECT_EQ(RowText(c, line, 0, 1), expected[line]) << line;
    }
}

TEST(Background, CoarseY31WrapsWithinTheSameTable) {
    PpuHarness h(kMirrorHorizontal);
    Console& c = h.c();
    DefineBasicTiles(c);
    FillVideo(c, 0x23E0, 32, 3);  // "row 31": the attribute bytes of $2000 used as tiles
    FillVideo(c, 0x2000, 32, 1);
    FillVideo(c, 0x2800, 32, 2);
    SetScroll(c, 0x00, 0, 248);
    Write(c, 0x2001, kShowAll);
    StartFrame(c);
    RenderLines(c, 8);
    EXPECT_EQ(RowText(c, 7, 0, 4), "3333");
    EXPECT_EQ(RowText(c, 8, 0, 4), "1111") << "row 0 of the same table, not the one below";
}

TEST(Background, AttributesSelectPalettesPerQuadrant) {
    PpuHarness h;
    Console& c = h.c();
    DefineBasicTiles(c);
    FillVideo(c, 0x2000, 960, 1);
    FillVideo(c, 0x2000 + 2 * 32, 32, 0);  // row 2: transparent tiles keep their attribute
    WriteVideo(c, 0x23C0, {0xE4, 0x1B});
    WriteVideo(c, 0x23C9, {0xFF});  // tiles 4-7 of rows 4-7
    SetScroll(c, 0x00, 0, 0);
    Write(c, 0x2001, kShowAll);
    StartFrame(c);
    RenderLines(c, 39);
    struct Case {
        uint32_t line;
        uint32_t x;
        uint8_t index;
    };
    const Case cases[] = {
        {0, 0, 1},  {0, 15, 1},   {0, 16, 5},  {0, 31, 5},  {0, 32, 13},  {0, 48, 9},   {8, 8, 1},
        {16, 0, 8}, {16, 16, 12},  // transparent tiles: 0 + attribute x 4
        {24, 0, 9}, {24, 31, 13}, {24, 32, 5}, {24, 63, 1}, {32, 32, 13}, {39, 63, 13}, {32, 31, 1},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(c.ppu.frameBuffer[k.line][k.x], k.index) << k.line << "," << k.x;
    }
}

TEST(Background, AttributesFollowTheScrolledTile) {
    PpuHarness h(kMirrorVertical);
    Console& c = h.c();
    DefineBasicTiles(c);
    FillVideo(c, 0x2000, 32, 1);
    FillVideo(c, 0x2400, 32, 1);
    WriteVideo(c, 0x23C7, {0x02});  // left table tiles 28-31, top-left quadrant: palette 2
    WriteVideo(c, 0x27C0, {0x03});  // right table tiles 0-1: palette 3
    SetScroll(c, 0x00, 28 * 8 + 3, 0);
    Write(c, 0x2001, kShowAll);
    StartFrame(c);
    RenderLine(c, 0);
    EXPECT_EQ(RowText(c, 0, 0, 32),
              "9999999999999"
              "1111111111111111"
              "DDD");
}

TEST(Background, PatternTableSelectAndLeftClip) {
    PpuHarness h;
    Console& c = h.c();
    DefineBasicTiles(c);
    SolidTile(c, 256 + 1, 2);
    FillVideo(c, 0x2000, 32, 1);
    SetScroll(c, 0x10, 0, 0);
    Write(c, 0x2001, 0x08);  // background on, left 8 columns clipped
    StartFrame(c);
    RenderLine(c, 0);
    EXPECT_EQ(RowText(c, 0, 0, 12), "000000002222");
}

TEST(Background, PatternPagesMappedOutOfOrder) {
    PpuHarness h;
    Console& c = h.c();
    SolidTile(c, 0x100 + 5, 1);  // page 4
    SolidTile(c, 0x140 + 5, 2);  // page 5
    SolidTile(c, 0x1C0 + 6, 3);  // page 7
    // Swap pages 4 and 5 as a 1 KB CHR board might.
    MapChrPage(c, 4, h.chrRam.data() + 0x1400, h.chrPixels.data() + 0x5000);
    MapChrPage(c, 5, h.chrRam.data() + 0x1000, h.chrPixels.data() + 0x4000);
    WriteVideo(c, 0x2000, {0x05, 0x45, 0xC6});
    SetScroll(c, 0x10, 0, 0);
    Write(c, 0x2001, kShowAll);
    StartFrame(c);
    RenderLine(c, 0);
    EXPECT_EQ(RowText(c, 0, 0, 24), "222222221111111133333333");
}

TEST(Background, DisabledRenderingShowsBackdropAndOnlyReloadsHorizontalBits) {
    PpuHarness h;
    Console& c = h.c();
    DefineBasicTiles(c);
    FillVideo(c, 0x2000, 32, 1);
    SetScroll(c, 0x01, 0x48, 0x2B);
    PpuState& s = h.state();
    s.renderAddress = 0x7BE0;  // fine Y 7, coarse Y 31, nametable 2
    Write(c, 0x2001, 0x00);
    RenderLine(c, 5);
    EXPECT_EQ(RowText(c, 5, 0, 256), std::string(256, '0'));
    EXPECT_EQ(s.renderAddress, (0x7BE0u & ~0x41Fu) | (s.latchAddress & 0x41F));

    Write(c, 0x2001, 0x10);  // sprites alone still step v down a line
    RenderLine(c, 6);
    EXPECT_EQ((s.renderAddress >> 5) & 31, 0u);
    EXPECT_EQ((s.renderAddress >> 12) & 7, 0u);
    EXPECT_NE(s.renderAddress & 0x800, 0u) << "coarse Y 31 wraps without switching tables";
    EXPECT_EQ(RowText(c, 6, 0, 8), "00000000") << "no background drawn";
}

TEST(Background, WritesDuringAFrameShowFromTheNextLine) {
    PpuHarness h(kMirrorHorizontal);
    Console& c = h.c();
    DefineBasicTiles(c);
    FillVideo(c, 0x2000, 960, 1);
    WriteVideo(c, 0x2000 + 12 * 32, {2, 3});  // row 12: lines 96-103
    FillVideo(c, 0x2800, 960, 2);
    SetScroll(c, 0x00, 0, 0);
    Write(c, 0x2001, kShowAll);
    StartFrame(c);
    RenderLines(c, 99);
    test::Read(c, 0x2002);
    Write(c, 0x2000, 0x02);  // the table below: vertical bits wait for the next frame
    Write(c, 0x2005, 8);     // coarse X 1: taken at the start of the next line
    RenderLine(c, 100);
    EXPECT_EQ(RowText(c, 99, 0, 16), "2222222233333333");
    EXPECT_EQ(RowText(c, 100, 0, 16), "3333333311111111");
}

}  // namespace
}  // namespace quil
