#include "video/frame_presenter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "core/frame_loop.h"
#include "core/rom_loader.h"
#include "ppu/palette.h"
#include "support/test_consoles.h"
#include "video/drawing_methods.h"
#include "video/filters/nes_ntsc.h"

namespace quil {
namespace {

constexpr uint32_t kOpaque = 0xFF000000u;
constexpr uint32_t kUntouched = 0x00FF00FFu;  // a colour no test picture has

// The colours flat areas of each NES colour show through an NTSC method's preset.
std::array<uint32_t, 64> NtscColours(int method) {
    auto state = std::make_unique<NesNtscState>();
    nes_ntsc_init(state.get(), NtscPresetFor(method));
    return NesNtscPalette(*state);
}

std::vector<uint32_t> FrontPixels(FramePresenter& presenter) {
    const FrameSlot* slot = presenter.exchange().Front();
    if (!slot) return {};
    return {slot->pixels.begin(),
            slot->pixels.begin() + static_cast<long>(slot->width) * slot->height};
}

// A frame of one colour everywhere, through every method: the filter buffer gets the method's
// size for the back buffer and stays that colour; the NTSC methods read the colour indices of
// the frame buffer (the render buffer holds another colour) and show the colour their preset
// makes of it, away from the bleed at the picture's left and right edges.
TEST(FramePresenterMethods, FlatFrameStaysFlatThroughEveryMethod) {
    auto c = std::make_unique<Console>();
    InstallPalette(*c, true);
    const uint8_t index = 0x21;
    const uint32_t rgb = c->ppu.masterPalette[index];
    for (auto& row : c->ppu.frameBuffer) row.fill(index);
    struct Case {
        int method, backWidth, backHeight, width, height;
    };
    const Case cases[] = {
        {kMethodDefault, 768, 672, 256, 224},       {kMethodNearest, 768, 672, 768, 672},
        {kMethodNearest, 1920, 1080, 1024, 896},    {kMethodSuper2xSaI, 1024, 896, 512, 448},
        {kMethodHqx, 512, 448, 512, 448},           {kMethodHqx, 800, 700, 768, 672},
        {kMethodHqx, 1024, 896, 1024, 896},         {kMethodHqx, 256, 224, 256, 224},
        {kMethodNtscComposite, 768, 672, 604, 224}, {kMethodNtscSVideo, 768, 672, 604, 224},
        {kMethodNtscRgb, 1024, 896, 604, 224},      {7, 768, 672, 256, 224},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE("method " + std::to_string(k.method) + " at " + std::to_string(k.backWidth));
        FramePresenter presenter;
        presenter.windowedMethod = k.method;
        presenter.backWidth = k.backWidth;
        presenter.backHeight = k.backHeight;
        FrameLoop loop;
        presenter.AttachTo(loop);
        const bool ntsc = DrawsFromColourIndices(k.method);
        EXPECT_EQ(loop.hostPixels, ntsc ? nullptr : presenter.renderPixels());
        auto* render = reinterpret_cast<uint32_t*>(presenter.renderPixels());
        std::fill_n(render, 256 * 240, ntsc ? kUntouched : rgb);

        presenter.PresentFrame(*c, false);
        const FrameSlot* slot = presenter.exchange().Front();
        ASSERT_NE(slot, nullptr);
        ASSERT_EQ(slot->width, k.width);
        ASSERT_EQ(slot->height, k.height);
        const uint32_t want = (ntsc ? NtscColours(k.method)[index] : rgb) | kOpaque;
        const int margin = ntsc ? 12 : 0;
        for (int y = 0; y < k.height; ++y) {
            for (int x = margin; x < k.width - margin; ++x) {
                ASSERT_EQ(slot->pixels[static_cast<size_t>(y * k.width + x)], want)
                    << x << "," << y;
            }
        }
    }
}

// The pad painter's picture: grey blocks on black between two red bands.
struct PainterFixture : ::testing::Test {
    std::unique_ptr<Console> c = std::make_unique<Console>();
    FramePresenter presenter;
    FrameLoop loop;

    void SetUp() override {
        ASSERT_TRUE(LoadRomFileHeadless(*c, test::TestRomPath("pad_painter.nes"), nullptr));
        InstallPalette(*c, true);
        PrepareFrameLoop(*c, loop);
        presenter.AttachTo(loop);
    }
    void Frames(int n, uint8_t pad = 0) {
        for (int i = 0; i < n; ++i) {
            c->ports.padState[0] = pad;
            RunFrame(*c, loop);
            presenter.PresentFrame(*c, false);
        }
    }
    uint32_t Render(int x, int line) const {
        return reinterpret_cast<const uint32_t*>(presenter.renderPixels())[line * 256 + x];
    }
};

TEST_F(PainterFixture, DefaultMethodHandsOverTheVisibleLinesOpaque) {
    Frames(4);
    const FrameSlot* slot = presenter.exchange().Front();
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->width, 256);
    ASSERT_EQ(slot->height, 224);
    // Picture row y is render line y + 8.
    for (int y : {0, 8, 100, 208, 223}) {
        for (int x : {0, 24, 255}) {
            EXPECT_EQ(slot->pixels[y * 256 + x], Render(x, y + 8) | 0xFF000000u) << x << "," << y;
        }
    }
    const MasterPalette& rgb = BuiltInRgbPalette();
    EXPECT_EQ(slot->pixels[10 * 256 + 100] & 0xFFFFFF, rgb[0x16]) << "the upper red band";
    EXPECT_EQ(slot->pixels[210 * 256 + 100] & 0xFFFFFF, rgb[0x16]) << "the lower red band";
    EXPECT_EQ(slot->pixels[96 * 256 + 24] & 0xFFFFFF, rgb[0x00]) << "block 0, released";
    EXPECT_EQ(slot->pixels[60 * 256 + 100] & 0xFFFFFF, rgb[0x0F]) << "black between";
}

TEST_F(PainterFixture, HeldButtonsTurnTheirBlocksWhite) {
    Frames(6, 0x81);  // A and Right
    const FrameSlot* slot = presenter.exchange().Front();
    ASSERT_NE(slot, nullptr);
    const MasterPalette& rgb = BuiltInRgbPalette();
    for (int block = 0; block < 8; ++block) {
        const bool held = block == 0 || block == 7;
        EXPECT_EQ(slot->pixels[96 * 256 + 16 + 24 * block + 8] & 0xFFFFFF,
                  held ? rgb[0x30] : rgb[0x00])
            << block;
    }
}

TEST_F(PainterFixture, NearestNeighborScalesForTheBackBuffer) {
    presenter.windowedMethod = kMethodNearest;
    presenter.backWidth = 800;  // factor 3: min(800 / 256, 700 / 224)
    presenter.backHeight = 700;
    Frames(3);
    const FrameSlot* slot = presenter.exchange().Front();
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->width, 768);
    ASSERT_EQ(slot->height, 672);
    for (int y : {0, 1, 2, 3, 300, 671}) {
        for (int x : {0, 2, 3, 400, 767}) {
            EXPECT_EQ(slot->pixels[y * 768 + x], Render(x / 3, y / 3 + 8) | 0xFF000000u)
                << x << "," << y;
        }
    }
}

// The pad painter's picture through each magnifier: inside the red band, the black and a
// grey block the filter buffer shows the render buffer's colours, scaled.
TEST_F(PainterFixture, MagnifiersScaleTheRenderedPicture) {
    struct Case {
        int method, backWidth, backHeight, scale;
    };
    const Case cases[] = {
        {kMethodNearest, 512, 448, 2}, {kMethodSuper2xSaI, 768, 672, 2},
        {kMethodHqx, 512, 448, 2},     {kMethodHqx, 768, 672, 3},
        {kMethodHqx, 1024, 896, 4},    {kMethodHqx, 256, 224, 1}};  // no hqx filter fits: copied
    for (const Case& k : cases) {
        SCOPED_TRACE("method " + std::to_string(k.method) + " x" + std::to_string(k.scale));
        presenter.windowedMethod = k.method;
        presenter.backWidth = k.backWidth;
        presenter.backHeight = k.backHeight;
        presenter.AttachTo(loop);
        Frames(2);
        const FrameSlot* slot = presenter.exchange().Front();
        ASSERT_NE(slot, nullptr);
        ASSERT_EQ(slot->width, 256 * k.scale);
        ASSERT_EQ(slot->height, 224 * k.scale);
        const int points[][2] = {{100, 11}, {5, 12}, {250, 212}, {100, 60}, {24, 96}, {8, 100}};
        for (const auto& p : points) {
            const int s = k.scale;
            const size_t at = static_cast<size_t>((p[1] * s + s / 2) * slot->width + p[0] * s);
            EXPECT_EQ(slot->pixels[at], Render(p[0], p[1] + 8) | kOpaque) << p[0] << "," << p[1];
        }
    }
}

// With an NTSC method the renderer writes no host rows: the frame buffer keeps NES colour
// indices, the render buffer is left alone, and the filter shows the indices' colours.
TEST_F(PainterFixture, NtscMethodsReadTheColourIndices) {
    presenter.windowedMethod = kMethodNtscComposite;
    presenter.AttachTo(loop);
    ASSERT_EQ(loop.hostPixels, nullptr);
    auto* render = reinterpret_cast<uint32_t*>(presenter.renderPixels());
    std::fill_n(render, 256 * 240, kUntouched);
    Frames(4);
    EXPECT_EQ(Render(100, 18), kUntouched);
    EXPECT_EQ(c->ppu.frameBuffer[18][100], 0x16) << "the red band as an NES colour";
    EXPECT_EQ(c->ppu.frameBuffer[70][100], 0x0F);

    const FrameSlot* slot = presenter.exchange().Front();
    ASSERT_NE(slot, nullptr);
    ASSERT_EQ(slot->width, 604);
    ASSERT_EQ(slot->height, 224);
    const auto colours = NtscColours(kMethodNtscComposite);
    EXPECT_EQ(slot->pixels[10 * 604 + 300], colours[0x16] | kOpaque);  // row 10: red band
    EXPECT_EQ(slot->pixels[60 * 604 + 300], colours[0x0F] | kOpaque);  // between: black
    // The grey block 0 (picture columns 16-31) lands near columns 16 * 604 / 256 on.
    EXPECT_EQ(slot->pixels[96 * 604 + 57], colours[0x00] | kOpaque);
}

// Composite frames alternate their burst phase, so the colour fringes along the blocks'
// edges change from one frame to the next and come back the frame after; RGB has none.
TEST_F(PainterFixture, NtscBurstPhaseAlternatesEachFrame) {
    Frames(4);  // the picture is up
    for (int method : {kMethodNtscComposite, kMethodNtscRgb}) {
        presenter.windowedMethod = method;
        presenter.AttachTo(loop);
        std::vector<std::vector<uint32_t>> frames;
        for (int i = 0; i < 3; ++i) {
            Frames(1);
            frames.push_back(FrontPixels(presenter));
        }
        EXPECT_EQ(frames[0], frames[2]) << method;
        if (method == kMethodNtscComposite) {
            EXPECT_NE(frames[0], frames[1]);
        } else {
            EXPECT_EQ(frames[0], frames[1]);
        }
    }
}

// A screenshot under an NTSC method shows the frame just drawn, in the master palette (the
// render buffer, which those methods do not draw, would hold an old picture).
TEST_F(PainterFixture, ScreenshotUnderAnNtscMethodShowsTheCurrentFrame) {
    const auto folder = std::filesystem::path(::testing::TempDir()) /
                        ("presenter_ntsc_shots-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    presenter.screenshotFolder = folder;
    presenter.screenshotStatus = [](const std::string&) {};
    presenter.windowedMethod = kMethodNtscSVideo;
    presenter.AttachTo(loop);
    std::fill_n(reinterpret_cast<uint32_t*>(presenter.renderPixels()), 256 * 240, kUntouched);
    Frames(4);
    presenter.PresentFrame(*c, true);
    std::ifstream file(folder / "snap0001.bmp", std::ios::binary);
    const std::vector<uint8_t> bmp{std::istreambuf_iterator<char>(file), {}};
    ASSERT_EQ(bmp.size(), 54u + 256 * 224 * 4);
    auto pixel = [&](int x, int y) {  // bottom-up rows of blue, green, red, unused
        const size_t at = 54 + (static_cast<size_t>(223 - y) * 256 + static_cast<size_t>(x)) * 4;
        return static_cast<uint32_t>(bmp[at + 2] << 16 | bmp[at + 1] << 8 | bmp[at]);
    };
    const MasterPalette& rgb = BuiltInRgbPalette();
    EXPECT_EQ(pixel(100, 10), rgb[0x16]);
    EXPECT_EQ(pixel(100, 60), rgb[0x0F]);
    EXPECT_EQ(pixel(24, 96), rgb[0x00]);
    EXPECT_EQ(presenter.exchange().Front()->width, 604) << "the shown picture is still NTSC";
    std::filesystem::remove_all(folder);
}

// The method changes while the loop stays attached for the old one: no frame shows garbage.
TEST_F(PainterFixture, MethodChangedWithoutReattachingStillShowsTheFrame) {
    const MasterPalette& rgb = BuiltInRgbPalette();
    // Host rows attached, NTSC chosen: drawn as "Default" from the render buffer.
    presenter.windowedMethod = kMethodNtscRgb;
    Frames(4);
    const FrameSlot* slot = presenter.exchange().Front();
    ASSERT_EQ(slot->width, 256);
    EXPECT_EQ(slot->pixels[10 * 256 + 100], rgb[0x16] | kOpaque);
    // Colour indices attached, a magnifier chosen: the picture comes from the indices.
    presenter.AttachTo(loop);
    presenter.windowedMethod = kMethodNearest;
    presenter.backWidth = 512;
    presenter.backHeight = 448;
    Frames(2);
    slot = presenter.exchange().Front();
    ASSERT_EQ(slot->width, 512);
    EXPECT_EQ(slot->pixels[21 * 512 + 200], rgb[0x16] | kOpaque);
    EXPECT_EQ(slot->pixels[120 * 512 + 200], rgb[0x0F] | kOpaque);
    // A loop that must have host rows gets them; the NTSC method then draws as "Default".
    presenter.windowedMethod = kMethodNtscComposite;
    presenter.AttachTo(loop, true);
    EXPECT_EQ(loop.hostPixels, presenter.renderPixels());
    Frames(1);
    EXPECT_EQ(presenter.exchange().Front()->width, 256);
}

TEST_F(PainterFixture, ScreenshotRequestWritesTheNextFreeSnapAndSaysSo) {
    const auto folder = std::filesystem::path(::testing::TempDir()) /
                        ("presenter_shots-" + std::to_string(::getpid()));
    std::filesystem::remove_all(folder);
    presenter.screenshotFolder = folder;  // created on demand
    std::string status;
    presenter.screenshotStatus = [&](const std::string& text) { status = text; };
    Frames(3);
    presenter.PresentFrame(*c, true);
    EXPECT_EQ(status, "Captured screen: snap0001.bmp");
    EXPECT_EQ(std::filesystem::file_size(folder / "snap0001.bmp"), 54u + 256 * 224 * 4);
    presenter.PresentFrame(*c, true);
    EXPECT_EQ(status, "Captured screen: snap0002.bmp");

    presenter.screenshotFolder = folder / "snap0001.bmp" / "below-a-file";
    presenter.PresentFrame(*c, true);
    EXPECT_EQ(status, "Failed to write image file to disk");
    std::filesystem::remove_all(folder);
}

TEST_F(PainterFixture, FullScreenMessageRidesOnFramesOnlyInFullScreen) {
    presenter.message().Show("Hello");
    Frames(1);
    EXPECT_TRUE(presenter.exchange().Front()->message.empty()) << "windowed: not drawn";
    EXPECT_EQ(presenter.message().framesLeft(), kMessageFrames - 1) << "but counted";
    presenter.fullscreen = true;
    Frames(1);
    EXPECT_EQ(presenter.exchange().Front()->message, "Hello");
    Frames(kMessageFrames - 2);
    EXPECT_EQ(presenter.message().framesLeft(), 0);
    EXPECT_EQ(presenter.exchange().Front()->message, "Hello") << "the 125th frame still has it";
    Frames(1);
    EXPECT_TRUE(presenter.exchange().Front()->message.empty());
}

}  // namespace
}  // namespace quil
