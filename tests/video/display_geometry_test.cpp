#include "video/display_geometry.h"

#include <gtest/gtest.h>

#include <vector>

#include "video/drawing_methods.h"
#include "video/screen_message.h"

namespace quil {
namespace {

TEST(DisplayGeometry, FullScreenRectangles) {
    struct Case {
        int w, h;
        bool stretch;
        PixelRect rect;
    };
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

TEST(DisplayGeometry, WindowedSizesAndNearestFactor) {
    EXPECT_EQ(WindowedPictureSize(1), (PixelSize{256, 224}));
    EXPECT_EQ(WindowedPictureSize(3), (PixelSize{768, 672}));
    EXPECT_EQ(WindowedPictureSize(4), (PixelSize{1024, 896}));
    EXPECT_EQ(WindowedPictureSize(9), (PixelSize{1024, 896}));
    EXPECT_EQ(NearestFactor(256, 224), 1);
    EXPECT_EQ(NearestFactor(768, 672), 3);
    EXPECT_EQ(NearestFactor(1170, 1024), 4);
    EXPECT_EQ(NearestFactor(4000, 4000), 4) << "limited to 4";
    EXPECT_EQ(NearestFactor(100, 100), 1);
    EXPECT_EQ(DrawingMethodFor(kMethodNearest).bufferSize(768, 672), (PixelSize{768, 672}));
    EXPECT_EQ(DrawingMethodFor(kMethodHqx).bufferSize(256, 224), (PixelSize{256, 224}));
    EXPECT_EQ(DrawingMethodFor(kMethodSuper2xSaI).bufferSize(256, 224), (PixelSize{512, 448}));
    EXPECT_EQ(DrawingMethodFor(kMethodNtscRgb).bufferSize(1024, 896), (PixelSize{604, 224}));
    EXPECT_EQ(DrawingMethodFor(kMethodDefault).bufferSize, nullptr);
}

TEST(DisplayGeometry, MethodTableNamesAndFallback) {
    EXPECT_STREQ(DrawingMethodName(0, 512, 448), "Default");
    EXPECT_STREQ(DrawingMethodName(1, 512, 448), "Nearest neighbor");
    EXPECT_STREQ(DrawingMethodName(3, 512, 448), "hq2x");
    EXPECT_STREQ(DrawingMethodName(3, 768, 672), "hq3x");
    EXPECT_STREQ(DrawingMethodName(3, 1024, 896), "hq4x");
    EXPECT_STREQ(DrawingMethodName(5, 512, 448), "nes_ntsc (s-video)");
    EXPECT_STREQ(DrawingMethodName(7, 512, 448), "Default") << "no meaning: Default";
    EXPECT_EQ(EffectiveDrawingMethod(1), 1);
    EXPECT_EQ(EffectiveDrawingMethod(-1), 0);
    EXPECT_FALSE(DrawingMethodFor(kMethodNtscComposite).hostRows);
    EXPECT_TRUE(DrawingMethodFor(kMethodHqx).hostRows);
}

TEST(DisplayGeometry, NearestNeighborPicksSourcePixelsBySixteenDotSixteenSteps) {
    std::vector<uint32_t> src(256 * 224);
    for (size_t i = 0; i < src.size(); ++i) src[i] = static_cast<uint32_t>(i);
    std::vector<uint32_t> dst(768 * 672);
    NearestNeighborScale(src.data(), 256, dst.data(), 768, 672);
    // Steps 256 / 768 and 224 / 672 of 65536, truncated: 21845 each, a hair under a third, so
    // output column 3 still reads source column 0 and the last output column reads 255.
    struct Pick {
        int out, source;
    };
    const Pick columns[] = {{0, 0}, {2, 0}, {3, 0}, {4, 1}, {500, 166}, {766, 255}, {767, 255}};
    const Pick rows[] = {{0, 0}, {3, 0}, {4, 1}, {500, 166}, {671, 223}};
    for (const Pick& y : rows) {
        for (const Pick& x : columns) {
            EXPECT_EQ(dst[y.out * 768 + x.out], src[y.source * 256 + x.source])
                << x.out << "," << y.out;
        }
    }
    std::vector<uint32_t> twice(512 * 448);
    NearestNeighborScale(src.data(), 256, twice.data(), 512, 448);
    for (int y = 0; y < 448; y += 7) {
        for (int x = 0; x < 512; x += 5) EXPECT_EQ(twice[y * 512 + x], src[(y / 2) * 256 + x / 2]);
    }
    std::vector<uint32_t> same(256 * 224);
    NearestNeighborScale(src.data(), 256, same.data(), 256, 224);
    EXPECT_EQ(same, src);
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
    in.saved = PixelRect{1024, 900, 1600, 1400};
    EXPECT_EQ(InitialWindowPosition(in), (PixelPoint{10, 10})) << "beyond the virtual screen";
    in.saved = PixelRect{1023, 767, 1600, 1400};
    EXPECT_EQ(InitialWindowPosition(in), (PixelPoint{1023, 767}));
}

TEST(DisplayGeometry, MessageBoxOverTheRenderBuffer) {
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
    EXPECT_FALSE(m.TakeFrame(text));
    m.Show(std::string(300, 'x'));
    int shown = 0;
    while (m.TakeFrame(text)) {
        ++shown;
        EXPECT_EQ(text.size(), 255u);
    }
    EXPECT_EQ(shown, 125);
    m.Show("one");
    ASSERT_TRUE(m.TakeFrame(text));
    m.Show("two");  // replaces and restarts
    EXPECT_EQ(m.framesLeft(), 125);
    ASSERT_TRUE(m.TakeFrame(text));
    EXPECT_EQ(text, "two");
}

}  // namespace
}  // namespace quil
