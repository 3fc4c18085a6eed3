/*
 * Tests the pure geometry helpers that place the 256 x 224 picture: the rectangle it fills on a
 * full screen with or without stretching, the window size for each zoom, where the first window
 * appears, and the message box drawn over the render buffer. It also covers ScreenMessage's frame
 * countdown. Each expectation pairs a fixed input with its result, so a changed rounding or
 * clamping rule shows up as one failing case.
 */
#include "video/display_geometry.h"

#include <gtest/gtest.h>

#include <vector>

#include "video/screen_message.h"

namespace quil {
namespace {

TEST(DisplayGeometry, FullScreenRectangles) {
    struct Case {
        int w, h;
        bool stretch;
        PixelRect rect;
    };
    // Without stretch the largest scale that keeps 256:224 is chosen. For 1280 x 1024, s = 1024 /
    // 224 = 4.5714, the width 256 * s truncates to 1170, and (1280 - 1170) / 2 = 55 on each side.
    const Case cases[] = {
        {1280, 1024, false, {55, 0, 1225, 1024}},  // s = 4.5714: 1170 x 1024, centred
        {1280, 1024, true, {0, 0, 1280, 1024}},
        {1920, 1080, false, {343, 0, 1577, 1080}},  // s = 4.8214: 1234 x 1080
        {512, 448, false, {0, 0, 512, 448}},
        {1024, 768, false, {74, 0, 950, 768}},    // 877 x 768, 438 each side of 512
        {800, 2000, false, {0, 650, 800, 1350}},  // width-bound: s = 3.125
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FullscreenPictureRect(c.w, c.h, c.stretch), c.rect) << c.w << "x" << c.h;
    }
}

TEST(DisplayGeometry, WindowedSizes) {
    EXPECT_EQ(WindowedPictureSize(1), (PixelSize{256, 224}));
    EXPECT_EQ(WindowedPictureSize(3), (PixelSize{768, 672}));
    EXPECT_EQ(WindowedPictureSize(4), (PixelSize{1024, 896}));
    // Zooms above 4 give the same size as 4.
    EXPECT_EQ(WindowedPictureSize(9), (PixelSize{1024, 896}));
}

TEST(DisplayGeometry, FirstWindowPosition) {
    WindowPlacementInput in;
    in.screenWidth = 1024;
    in.screenHeight = 768;
    in.virtualWidth = 1024;
    in.virtualHeight = 768;
    EXPECT_EQ(InitialWindowPosition(in), (PixelPoint{256, 150})) << "centred for 512 x 448";
    in.saved = PixelRect{40, 30, 600, 560};
    EXPECT_EQ(InitialWindowPosition(in), (PixelPoint{40, 30}));
    // A saved corner at 1024, 900 lies outside the 1024 x 768 virtual screen, so the position
    // falls back to 10, 10. At 1023, 767 the corner is still inside and is kept.
    in.saved = PixelRect{1024, 900, 1600, 1400};
    EXPECT_EQ(InitialWindowPosition(in), (PixelPoint{10, 10})) << "beyond the virtual screen";
    in.saved = PixelRect{1023, 767, 1600, 1400};
    EXPECT_EQ(InitialWindowPosition(in), (PixelPoint{1023, 767}));
}

TEST(DisplayGeometry, MessageBoxOverTheRenderBuffer) {
    // Every value doubles when the buffer doubles: margins of 8 and 16, a top of 200 and 400, a
    // border of 2 and 4.
    const MessageBoxGeometry box = MessageBoxFor(256, 240);
    EXPECT_EQ(box.left, 8);
    EXPECT_EQ(box.top, 200);
    EXPECT_EQ(box.right, 248);
    EXPECT_EQ(box.bottom, 220);
    EXPECT_EQ(box.border, 2);
    const MessageBoxGeometry big = MessageBoxFor(512, 480);
    EXPECT_EQ(big.left, 16);
    EXPECT_EQ(big.top, 400);
    EXPECT_EQ(big.right, 496);
    EXPECT_EQ(big.border, 4);
}

TEST(ScreenMessageTest, LastsOneHundredTwentyFiveFramesAndIsCut) {
    ScreenMessage m;
    std::string text;
    // With nothing shown, TakeFrame reports false.
    EXPECT_FALSE(m.TakeFrame(text));
    m.Show(std::string(300, 'x'));
    int shown = 0;
    while (m.TakeFrame(text)) {
        ++shown;
        // The 300-character text is cut to 255 characters on every frame it is shown.
        EXPECT_EQ(text.size(), 255u);
    }
    EXPECT_EQ(shown, 125);
    m.Show("one");
    ASSERT_TRUE(m.TakeFrame(text));
    m.Show("two");  // replaces and restarts
    // Right after Show, before any TakeFrame, the full 125 frames remain.
    EXPECT_EQ(m.framesLeft(), 125);
    ASSERT_TRUE(m.TakeFrame(text));
    EXPECT_EQ(text, "two");
}

}  // namespace
}  // namespace quil
