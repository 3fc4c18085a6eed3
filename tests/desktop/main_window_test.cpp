#include "desktop/app/main_window.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <QKeyEvent>
#include <QMenuBar>
#include <QStatusBar>
#include <filesystem>

#include "desktop/display/display_widget.h"
#include "desktop/qt_test_app.h"
#include "desktop/shown_main_window.h"
#include "shell/messages.h"
#include "support/cartridge_fixtures.h"

namespace quil {
namespace {

namespace fs = std::filesystem;

struct WindowFixture : ::testing::Test {
    test::TempDir homeDir;
    fs::path home = homeDir.root();
    std::unique_ptr<GameSession> session;
    std::unique_ptr<MainWindow> window;

    void SetUp() override {
        test::TestApplication();
        session = std::make_unique<GameSession>(home, AudioDevice{});
        window = test::ShowMainWindow(*session);
    }
    void TearDown() override {
        window.reset();
        session.reset();
    }
    void Key(QEvent::Type type, int key, quint32 evdev) {
        QKeyEvent event(type, key, Qt::NoModifier, evdev + 8, 0, 0);
        QApplication::sendEvent(window.get(), &event);
    }
};

TEST_F(WindowFixture, DisplayAtTheSavedScaleWithATwoPartStatusBar) {
    // Windowed size index 1 by default: a 512 x 448 picture.
    EXPECT_EQ(window->display()->size(), QSize(512, 448));
    EXPECT_FALSE(IsOpenGlDisplay(window->display())) << "no OpenGL on the offscreen platform";
    EXPECT_TRUE(window->statusBar()->isVisible());
    EXPECT_TRUE(window->menuBar()->isVisible());
    EXPECT_GE(window->height(), 448 + window->statusBar()->height());

    SetStatusText(1, "FPS: %.2f", 60.0);
    ShowMessage("Loaded - [ %s ]", "game.nes");
    test::PumpEvents();
    EXPECT_EQ(window->statusField(1), "FPS: 60.00");
    EXPECT_EQ(window->statusField(0), "Loaded - [ game.nes ]");
    // Field 0 takes three quarters of the width.
    EXPECT_NEAR(window->statusLabel(0)->width(), window->width() * 3 / 4, 12);
}

TEST_F(WindowFixture, KeysReachTheControllerStateAndFocusLossReleasesThem) {
    Key(QEvent::KeyPress, Qt::Key_F, 33);
    Key(QEvent::KeyPress, Qt::Key_Left, 105);
    KeyboardState k = session->input().Keyboard();
    EXPECT_EQ(k[33], 0x80);
    EXPECT_EQ(k[0xCB], 0x80) << "Left is the extended scan code";
    Key(QEvent::KeyRelease, Qt::Key_F, 33);
    EXPECT_EQ(session->input().Keyboard()[33], 0);

    // Another window takes the focus.
    QWidget other;
    other.show();
    other.activateWindow();
    test::PumpEvents();
    ASSERT_FALSE(window->isActiveWindow());
    EXPECT_EQ(session->input().Keyboard()[0xCB], 0) << "a key released elsewhere is never seen";
}

TEST_F(WindowFixture, FullScreenTakesMessagesAndEscapeLeavesIt) {
    window->ToggleFullscreen();
    test::PumpEvents();
    EXPECT_FALSE(window->windowed());
    EXPECT_TRUE(session->fullscreen());
    EXPECT_FALSE(window->statusBar()->isVisible());
    ShowMessage("Saved state: %s", "game.qst");
    test::PumpEvents();
    EXPECT_EQ(session->presenter().message().framesLeft(), 125);
    EXPECT_TRUE(window->statusField(0).isEmpty()) << "not in the hidden status bar";

    Key(QEvent::KeyPress, Qt::Key_Escape, 1);
    Key(QEvent::KeyRelease, Qt::Key_Escape, 1);
    test::PumpEvents();
    EXPECT_TRUE(window->windowed());
    EXPECT_TRUE(window->statusBar()->isVisible());
    EXPECT_EQ(window->display()->size(), QSize(512, 448));
}

// A frame of one colour with a white 2x2 square at picture (100, 50).
void PublishFrame(FramePresenter& presenter, const std::string& message = {}) {
    FrameSlot& slot = presenter.exchange().Back();
    slot.Resize(256, 224);
    std::fill(slot.pixels.begin(), slot.pixels.end(), 0xFF204060u);
    for (int y = 50; y < 52; ++y) {
        for (int x = 100; x < 102; ++x) slot.pixels[y * 256 + x] = 0xFFFFFFFFu;
    }
    slot.message = message;
    presenter.exchange().Publish();
}

TEST_F(WindowFixture, DisplayPaintsTheNewestFrameOverThePicture) {
    QImage blank = window->display()->grab().toImage();
    EXPECT_EQ(blank.pixelColor(256, 224), QColor(Qt::black)) << "no game: black";

    PublishFrame(session->presenter());
    QImage shot = window->display()->grab().toImage();
    ASSERT_EQ(shot.size(), QSize(512, 448));
    EXPECT_EQ(shot.pixelColor(10, 10), QColor(0x20, 0x40, 0x60));
    EXPECT_EQ(shot.pixelColor(201, 101), QColor(Qt::white)) << "picture (100, 50) at scale 2";
    EXPECT_EQ(shot.pixelColor(511, 447), QColor(0x20, 0x40, 0x60));
}

TEST_F(WindowFixture, FullScreenMessageBoxIsDrawnTranslucentOverThePicture) {
    window->ToggleFullscreen();
    test::PumpEvents();
    PublishFrame(session->presenter(), "Hello");
    const QSize size = window->display()->size();
    QImage shot = window->display()->grab().toImage();
    const PixelRect picture = FullscreenPictureRect(size.width(), size.height(), false);
    const double s = picture.width() / 256.0;
    // Inside the box's border, left of any text: the outer colour blended at 218 / 255.
    const int bx = picture.left + static_cast<int>(9 * s);
    const int by = picture.top + static_cast<int>((201 - 8) * s);
    const QColor border = shot.pixelColor(bx, by);
    const auto blend = [](int over, int under) { return (over * 218 + under * 37) / 255; };
    EXPECT_NEAR(border.red(), blend(40, 0x20), 3);
    EXPECT_NEAR(border.green(), blend(72, 0x40), 3);
    EXPECT_NEAR(border.blue(), blend(94, 0x60), 3);
    const QColor inner = shot.pixelColor(picture.left + static_cast<int>(14 * s),
                                         picture.top + static_cast<int>((210 - 8) * s));
    EXPECT_NEAR(inner.red(), blend(64, 0x20), 3);
    EXPECT_NEAR(inner.blue(), blend(154, 0x60), 3);
    EXPECT_EQ(shot.pixelColor(picture.left + 2, picture.top + 2), QColor(0x20, 0x40, 0x60));
}

TEST_F(WindowFixture, MouseOverTheDisplayAimsTheZapper) {
    QWidget* display = window->display();
    QMouseEvent move(QEvent::MouseMove, QPointF(200, 100), display->mapToGlobal(QPointF(200, 100)),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(display, &move);
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(200, 100),
                      display->mapToGlobal(QPointF(200, 100)), Qt::LeftButton, Qt::LeftButton,
                      Qt::NoModifier);
    QApplication::sendEvent(display, &press);
    std::array<PortConfig, 2> ports = {DefaultPortConfig(0), DefaultPortConfig(1)};
    ports[1].deviceType = kDeviceZapper;
    session->input().Configure(ports);
    // Aim point (200 + 16, 100 + 16) / 2 = picture (108, 58); nothing rendered: no light.
    EXPECT_EQ(session->input().ReadInputDevice(1), 0x58);
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(display, &leave);
    EXPECT_EQ(session->input().ReadInputDevice(1), 0x00);
}

TEST_F(WindowFixture, CloseEndsTheProgramOnlyWithExitOnClose) {
    window->CloseCommand();
    test::PumpEvents();
    EXPECT_TRUE(window->isVisible()) << "File > Close only closes the game";

    CommandLine exitOnClose;
    exitOnClose.exitOnClose = true;
    MainWindow second(*session, nullptr, exitOnClose);
    second.StartDisplay();
    second.show();
    test::PumpEvents();
    ASSERT_TRUE(second.isVisible());
    second.CloseCommand();
    test::PumpEvents();
    EXPECT_FALSE(second.isVisible()) << "-exitonclose: File > Close closes the window";
    EXPECT_TRUE(fs::exists(home / "Quil.ini")) << "and the shut-down saved the settings";
}

}  // namespace
}  // namespace quil
