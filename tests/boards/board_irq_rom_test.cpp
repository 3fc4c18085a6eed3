// Our interrupt-counting programs on the boards with counters, run frame by frame: each stores
// the running number of interrupts at every vertical blank, so the differences are interrupts
// per frame of 262 scanlines.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/power_up.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

// Interrupts in each of `frames` whole frames, after a few frames of settling.
std::vector<int> InterruptsPerFrame(const std::string& rom, int frames) {
    auto c = std::make_unique<Console>();
    EXPECT_EQ(LoadCartridgeImage(*c, test::TestRomPath(rom), false), LoadResult::kLoaded);
    if (!c->cart.loaded()) return {};
    PowerUp(*c, kPowerUp);
    FrameLoop loop;
    PrepareFrameLoop(*c, loop);
    constexpr int kSettle = 3;
    for (int i = 0; i < kSettle + frames + 1; ++i) RunFrame(*c, loop);
    // Entry n is written at the n-th vertical blank; frame n of the run ends with entry n.
    std::vector<int> counts;
    for (int n = kSettle; n < kSettle + frames; ++n) {
        const int before = c->ram[0x300 + ((n - 1) & 31)];
        const int after = c->ram[0x300 + (n & 31)];
        counts.push_back((after - before) & 0xFF);
    }
    return counts;
}

TEST(BoardIrqRoms, CountInterruptsPerFrame) {
    struct Case {
        const char* rom;
        std::vector<int> allowed;  // interrupts a frame may hold
        int period;                // scanlines between interrupts
    } cases[] = {
        {"irq_vrc4.nes", {87, 88}, 3},      // latch $FE
        {"irq_vrc6.nes", {87, 88}, 3},      // latch $FD plus the acknowledge's own clock
        {"irq_mapper85.nes", {65, 66}, 4},  // latch $FD
        {"irq_fme7.nes", {52, 53}, 5},      // 5 x 114 cycles
        {"irq_sunsoft3.nes", {52, 53}, 5},  // 569 runs below 0 in the fifth line
        {"irq_vrc3.nes", {52, 53}, 5},      // 570 cycles up to the overflow
        {"irq_ss88006.nes", {52, 53}, 5},   // 569, all 16 bits
        {"irq_bandai.nes", {52, 53}, 5},    // 570 down to 0
    };
    constexpr int kFrames = 24;
    for (const Case& k : cases) {
        SCOPED_TRACE(k.rom);
        const std::vector<int> counts = InterruptsPerFrame(k.rom, kFrames);
        ASSERT_EQ(counts.size(), size_t{kFrames});
        int sum = 0;
        for (int n : counts) {
            EXPECT_NE(std::find(k.allowed.begin(), k.allowed.end(), n), k.allowed.end()) << n;
            sum += n;
        }
        // Over whole frames the interrupts follow the period exactly: none is lost.
        EXPECT_NEAR(sum, kFrames * 262.0 / k.period, 1.0);
    }
}

}  // namespace
}  // namespace quil
