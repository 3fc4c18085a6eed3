// A VRC6 game saved and restored: the frames and the sound that follow a restore are the very
// ones that followed the save. Our program's picture depends on the CHR pages, the scroll and the
// scanline counter (which switches a page mid-picture at a different line each frame); its sound
// on both VRC6 pulses and the sawtooth, whose running phases travel in the board's register block.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/power_up.h"
#include "core/state_file.h"
#include "support/cartridge_fixtures.h"
#include "support/sample_capture.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

using test::Capture;

uint64_t FrameHash(const Console& c) {
    uint64_t h = 1469598103934665603ull;
    for (const auto& row : c.ppu.frameBuffer) {
        for (uint8_t p : row) h = (h ^ p) * 1099511628211ull;
    }
    return h;
}

class Vrc6Game {
public:
    Vrc6Game() : c_(std::make_unique<Console>()) {
        loaded_ = LoadCartridgeImage(*c_, test::TestRomPath("vrc6_state.nes"), false) ==
                  LoadResult::kLoaded;
        if (!loaded_) return;
        PowerUp(*c_, kPowerUp);
        PrepareFrameLoop(*c_, loop_);
        loop_.sound = true;
        loop_.audio = {Capture::Queue, &capture_};
    }
    bool loaded() const { return loaded_; }
    Console& console() { return *c_; }

    // Frame hashes and every sound sample of n frames.
    struct Output {
        std::vector<uint64_t> frames;
        std::vector<int16_t> sound;
    };
    Output Run(int n) {
        Output out;
        capture_.samples.clear();
        for (int i = 0; i < n; ++i) {
            RunFrame(*c_, loop_);
            out.frames.push_back(FrameHash(*c_));
        }
        out.sound = capture_.samples;
        return out;
    }

private:
    std::unique_ptr<Console> c_;
    FrameLoop loop_;
    Capture capture_;
    bool loaded_ = false;
};

TEST(Vrc6State, SaveAndRestoreAtOnceReturnsToTheSameFrameAndSound) {
    test::TempDir dir;
    const std::string path = dir.Path("vrc6.qst");
    Vrc6Game game;
    ASSERT_TRUE(game.loaded());
    game.Run(75);
    ASSERT_TRUE(SaveStateFile(game.console(), path));
    const Vrc6Game::Output first = game.Run(40);
    ASSERT_TRUE(LoadStateFile(game.console(), path));
    const Vrc6Game::Output again = game.Run(40);
    EXPECT_EQ(again.frames, first.frames);
    EXPECT_EQ(again.sound, first.sound);
    // The program really plays and moves: the frames differ and the sound is not silent.
    EXPECT_NE(first.frames.front(), first.frames.back());
    EXPECT_NE(std::count(first.sound.begin(), first.sound.end(), 0),
              static_cast<long>(first.sound.size()));
    EXPECT_GT(game.console().ram[0x11], 0);  // the scanline counter has been interrupting
}

TEST(Vrc6State, RestoreIntoAnotherRunOfTheGame) {
    test::TempDir dir;
    const std::string path = dir.Path("vrc6.qst");
    Vrc6Game game;
    ASSERT_TRUE(game.loaded());
    game.Run(75);
    ASSERT_TRUE(SaveStateFile(game.console(), path));
    const Vrc6Game::Output first = game.Run(40);

    // A second console of the same game, somewhere else in it, takes the file.
    Vrc6Game other;
    ASSERT_TRUE(other.loaded());
    other.Run(13);
    ASSERT_TRUE(LoadStateFile(other.console(), path));
    const Vrc6Game::Output restored = other.Run(40);
    EXPECT_EQ(restored.frames, first.frames);
    EXPECT_EQ(restored.sound, first.sound);
}

}  // namespace
}  // namespace quil
