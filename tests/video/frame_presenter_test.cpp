#include "video/frame_presenter.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <memory>

#include "core/frame_loop.h"
#include "core/rom_loader.h"
#include "ppu/palette.h"
#include "support/test_consoles.h"
#include "video/drawing_methods.h"

namespace quil {
namespace {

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
