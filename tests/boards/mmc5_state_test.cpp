// Save states of an MMC5 game with board RAM (mmc5_game.s): its picture and sound depend on the
// PRG windows over board RAM, the CHR registers, the nametable arrangement with the fill page,
// ExRAM and the scanline interrupt, so a state that restores any of them wrongly shows other
// frames or plays other sound afterwards.
#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <vector>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/power_up.h"
#include "core/state_file.h"
#include "support/cartridge_fixtures.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

// The game loaded and powered up, with sound on; each frame is summed up as one hash of its
// picture and the sound blocks produced while it ran.
class RunningGame {
public:
    RunningGame() : c_(std::make_unique<Console>()) {
        loaded_ = LoadCartridgeImage(*c_, test::TestRomPath("mmc5_game.nes"), false) ==
                  LoadResult::kLoaded;
        if (!loaded_) return;
        PowerUp(*c_, kPowerUp);
        PrepareFrameLoop(*c_, loop_);
        loop_.sound = true;
        loop_.audio.context = &audio_;
        loop_.audio.queue = [](void* context, const uint8_t* bytes, uint32_t count) {
            auto* audio = static_cast<std::vector<uint8_t>*>(context);
            audio->insert(audio->end(), bytes, bytes + count);
        };
    }
    bool loaded() const { return loaded_; }
    Console& console() { return *c_; }

    uint64_t Frame() {
        audio_.clear();
        RunFrame(*c_, loop_);
        uint64_t hash = 1469598103934665603ull;  // FNV-1a
        auto add = [&](uint8_t b) {
            hash ^= b;
            hash *= 1099511628211ull;
        };
        for (const auto& row : c_->ppu.frameBuffer) {
            for (uint8_t b : row) add(b);
        }
        for (uint8_t b : audio_) add(b);
        return hash;
    }
    void Frames(int n) {
        for (int i = 0; i < n; ++i) Frame();
    }

private:
    std::unique_ptr<Console> c_;
    FrameLoop loop_;
    std::vector<uint8_t> audio_;
    bool loaded_ = false;
};

constexpr int kFramesBefore = 30;
constexpr int kFramesCompared = 20;

TEST(Mmc5State, SaveAndRestoreAtOnceKeepsTheGameOnItsFrames) {
    RunningGame game, reference;
    ASSERT_TRUE(game.loaded());
    ASSERT_TRUE(reference.loaded());
    ASSERT_EQ(game.console().cart.boardRamKind, 2u) << "the game has 16 KB of board RAM";
    for (int i = 0; i < kFramesBefore; ++i) ASSERT_EQ(game.Frame(), reference.Frame()) << i;

    test::TempDir dir;
    const std::string path = dir.Path("Game.qst");
    ASSERT_TRUE(SaveStateFile(game.console(), path));
    ASSERT_TRUE(LoadStateFile(game.console(), path));
    for (int i = 0; i < kFramesCompared; ++i) {
        EXPECT_EQ(game.Frame(), reference.Frame()) << "frame " << i << " after the restore";
    }
}

TEST(Mmc5State, RestoreInAnotherSessionGivesTheSameFrames) {
    RunningGame game;
    ASSERT_TRUE(game.loaded());
    game.Frames(kFramesBefore);
    test::TempDir dir;
    const std::string path = dir.Path("Game.qst");
    ASSERT_TRUE(SaveStateFile(game.console(), path));

    // Another run of the same game, at another point (still setting up), restores the state.
    RunningGame later;
    ASSERT_TRUE(later.loaded());
    later.Frames(3);
    ASSERT_TRUE(LoadStateFile(later.console(), path));
    EXPECT_EQ(later.console().cart.boardRam, game.console().cart.boardRam);
    for (int i = 0; i < kFramesCompared; ++i) {
        EXPECT_EQ(later.Frame(), game.Frame()) << "frame " << i << " after the restore";
    }
}

}  // namespace
}  // namespace quil
