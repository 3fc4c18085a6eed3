// The renderer's board hooks: CHR latches, and boards supplying pattern rows themselves.
#include <gtest/gtest.h>

#include <vector>

#include "ppu/ppu.h"
#include "support/ppu_harness.h"

namespace quil {
namespace {

using test::FillVideo;
using test::HideSprites;
using test::PpuHarness;
using test::RenderLine;
using test::RowText;
using test::SetScroll;
using test::SetSprite;
using test::SolidTile;
using test::StartFrame;
using test::Write;
using test::WriteVideo;

std::vector<uint32_t> latchCalls;
std::vector<uint8_t> alternatePixels(0x1000, 0);

// Like a tile-triggered latch board: $1FD0 switches pattern page 7 to other pixels.
void RecordLatch(Console& c, uint32_t address) {
    latchCalls.push_back(address);
    if (address == 0x1FD0) c.ppu.patternPixels[7] = alternatePixels.data();
}

TEST(BoardHooks, ChrLatchSeesTilesFdToFfAndSwitchesLaterFetches) {
    PpuHarness h;
    Console& c = h.c();
    latchCalls.clear();
    SolidTile(c, 0x1FD, 1);
    SolidTile(c, 0x1FE, 2);
    SolidTile(c, 0x107, 1);
    std::fill(alternatePixels.begin(), alternatePixels.end(), 3);
    WriteVideo(c, 0x2000, {0xFD, 0xFD, 0xFE, 0x07, 0xFD});
    WriteVideo(c, 0x2020, {0x07});  // the tile after the line's last one
    HideSprites(c);
    SetSprite(c, 0, 0, 0xFF, 0x00, 100);  // sprite tile $1FF, row 0
    SetScroll(c, 0x18, 0, 0);             // both tables at $1000
    Write(c, 0x2001, 0x1E);
    StartFrame(c);
    c.ppu.state.chrLatchHook = RecordLatch;
    RenderLine(c, 0);
    RenderLine(c, 1);
    const std::vector<uint32_t> expected = {
        0x1FD0, 0x1FE0, 0x1FD0, 0x1070,  // line 0: repeats of an address are passed once
        0x1FD1, 0x1FE1, 0x1FD1, 0x1070,  // line 1: fine Y 1
        0x1FF0,                          // line 1: the sprite
    };
    EXPECT_EQ(latchCalls, expected);
    // Line 0: the row of the first $FD was fetched before the switch, later ones after it.
    // ($1FE lies in the switched page too.)
    EXPECT_EQ(RowText(c, 0, 0, 32),
              "11111111"
              "33333333"
              "33333333"
              "11111111");
    c.ppu.state.chrLatchHook = nullptr;
}

TEST(BoardHooks, LatchAfterTheLastTileStaysInsideTheNametable) {
    PpuHarness h;
    Console& c = h.c();
    latchCalls.clear();
    FillVideo(c, 0x23E0, 32, 0x11);  // coarse Y 31: the line ends at the page's last byte
    WriteVideo(c, 0x2800, {0x55});   // the byte just past the page (horizontal mirroring)
    SetScroll(c, 0x00, 0, 248);
    Write(c, 0x2001, 0x08);
    StartFrame(c);
    c.ppu.state.chrLatchHook = RecordLatch;
    RenderLine(c, 0);
    ASSERT_FALSE(latchCalls.empty());
    EXPECT_EQ(latchCalls.back(), 0u) << "wraps to the page's first byte (tile 0)";
    c.ppu.state.chrLatchHook = nullptr;
}

struct BackgroundCall {
    uint32_t nametableOffset;
    uint32_t pixelIndex;
    uint32_t attribute4;
};
std::vector<BackgroundCall> backgroundCalls;
const uint8_t kBoardRow[8] = {0, 1, 2, 3, 3, 2, 1, 0};

const uint8_t* BoardBackground(Console&, uint32_t offset, uint32_t pixelIndex,
                               uint32_t& attribute4) {
    backgroundCalls.push_back({offset, pixelIndex, attribute4});
    attribute4 = 12;
    return kBoardRow + (pixelIndex & 1) * 4;
}

TEST(BoardHooks, BackgroundPatternHookSuppliesRowsAndAttributes) {
    PpuHarness h;
    Console& c = h.c();
    backgroundCalls.clear();
    WriteVideo(c, 0x2043, {0x21, 0x22});  // row 2, columns 3-4
    WriteVideo(c, 0x23C0, {0x40});        // row 2 column 3: bottom-right quadrant, palette 1
    SetScroll(c, 0x00, 3 * 8 + 5, 2 * 8 + 6);
    Write(c, 0x2001, 0x0A);
    StartFrame(c);
    c.ppu.state.backgroundPatternHook = BoardBackground;
    RenderLine(c, 0);
    c.ppu.state.backgroundPatternHook = nullptr;
    ASSERT_EQ(backgroundCalls.size(), 33u);
    EXPECT_EQ(backgroundCalls[0].nametableOffset, 0x43u);
    EXPECT_EQ(backgroundCalls[0].pixelIndex, (0x21u * 8 + 6) * 2 + 1) << "fine X 5: column 4";
    EXPECT_EQ(backgroundCalls[0].attribute4, 4u);
    EXPECT_EQ(backgroundCalls[1].nametableOffset, 0x44u);
    EXPECT_EQ(backgroundCalls[1].pixelIndex, (0x22u * 8 + 6) * 2);
    // The first tile shows its columns 5-7, then whole rows; all with the board's palette 3.
    EXPECT_EQ(RowText(c, 0, 0, 11), "EDCCDEFFEDC");
}

std::vector<uint32_t> spriteCalls;
const uint8_t* BoardSprite(Console&, uint32_t pixelIndex) {
    spriteCalls.push_back(pixelIndex);
    return kBoardRow;
}

TEST(BoardHooks, SpritePatternHookSuppliesRows) {
    PpuHarness h;
    Console& c = h.c();
    spriteCalls.clear();
    HideSprites(c);
    SetSprite(c, 0, 9, 0x37, 0x00, 16);
    SetScroll(c, 0x08, 0, 0);
    Write(c, 0x2001, 0x16);
    StartFrame(c);
    c.ppu.state.spritePatternHook = BoardSprite;
    RenderLine(c, 13);
    c.ppu.state.spritePatternHook = nullptr;
    EXPECT_EQ(spriteCalls, std::vector<uint32_t>{(0x137u * 8 + 3) * 2});
    EXPECT_EQ(RowText(c, 13, 16, 8), "0HIJJIH0");
}

}  // namespace
}  // namespace quil
