// The drawing method chosen in the settings reaches the running game: an NTSC method takes the
// frames as colour indices (no host rows) and shows the 604-wide NTSC picture; changing back
// between frames gives host rows and the plain picture again.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <mutex>
#include <string>
#include <thread>

#include "ppu/palette.h"
#include "shell/game_session.h"
#include "support/test_consoles.h"
#include "video/drawing_methods.h"
#include "video/filter_blit.h"

namespace quil {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

// Waits (bounded) for a published frame of the given width whose pixel satisfies the
// predicate.
template <typename F>
bool WaitForFrame(GameSession& session, int width, F&& ok) {
    for (int i = 0; i < 3000; ++i) {
        const FrameSlot* f = session.presenter().exchange().Front();
        if (f && f->width == width && ok(*f)) return true;
        std::this_thread::sleep_for(1ms);
    }
    return false;
}

TEST(SessionDrawingMethods, NtscMethodRunsOnColourIndicesAndSwitchesBack) {
    const fs::path home = fs::path(::testing::TempDir()) /
                          ("quil_session_methods_test-" + std::to_string(::getpid()));
    fs::remove_all(home);
    fs::create_directories(home);
    {
        GameSession session(home, AudioDevice{});
        InstallPalette(session.console(), true);
        session.settings.options2 =
            WithOptionField(session.settings.options2, kOptionWindowedMethod, kMethodNtscRgb);
        session.ApplySettings();
        ASSERT_TRUE(session.OpenFile(test::TestRomPath("pad_painter.nes")));
        {
            std::lock_guard<std::mutex> lock(session.thread().emulationLock());
            EXPECT_EQ(session.thread().loop().hostPixels, nullptr);
        }
        auto ntsc = std::make_unique<NesNtscState>();
        nes_ntsc_init(ntsc.get(), NtscPresetFor(kMethodNtscRgb));
        const uint32_t red = NesNtscPalette(*ntsc)[0x16];
        EXPECT_TRUE(WaitForFrame(session, 604, [&](const FrameSlot& f) {
            return (f.pixels[10 * 604 + 300] & 0xFFFFFF) == red;
        }));

        {
            std::lock_guard<std::mutex> lock(session.thread().emulationLock());
            session.settings.options2 =
                WithOptionField(session.settings.options2, kOptionWindowedMethod, kMethodDefault);
            session.ApplySettings();
            EXPECT_EQ(session.thread().loop().hostPixels, session.presenter().renderPixels());
        }
        const uint32_t rgbRed = BuiltInRgbPalette()[0x16];
        EXPECT_TRUE(WaitForFrame(session, 256, [&](const FrameSlot& f) {
            return (f.pixels[10 * 256 + 100] & 0xFFFFFF) == rgbRed;
        }));
        session.CloseGame();
    }
    fs::remove_all(home);
}

}  // namespace
}  // namespace quil
