// The rewind ring over long runs: a store too small for every frame keeps the newest ones and
// still restores each of them exactly; a change of state size (another cartridge) starts over;
// memory kept in a state's added sections goes back too.
#include "core/rewind_ring.h"

#include <gtest/gtest.h>

#include <vector>

#include "core/frame_loop.h"
#include "core/state_serializer.h"
#include "runner/frame_report.h"
#include "support/state_rig.h"
#include "support/test_consoles.h"

namespace quil::test {
namespace {

struct Recorded {
    std::vector<uint64_t> hashes;  // the picture after frame n at index n
};

// Runs frames with every state pushed, keeping each frame's picture hash.
Recorded RunPushing(FrameRig& rig, FrameLoop& loop, RewindRing& ring, int frames) {
    Recorded r;
    r.hashes.push_back(0);
    Console& c = rig.console();
    PushRewindState(ring, c);
    for (int i = 1; i <= frames; ++i) {
        RunFrame(c, loop);
        r.hashes.push_back(run::FrameHash(c));
        PushRewindState(ring, c);
    }
    return r;
}

TEST(RewindRing, SmallStoreKeepsTheNewestFramesExactly) {
    // Limits from a store holding a handful of frames to one holding all of them.
    const uint32_t limits[] = {4096, 20000, 65536, kRewindMemoryLimit};
    for (const uint32_t limit : limits) {
        SCOPED_TRACE(limit);
        FrameRig rig(TestRomPath("state_unrom.nes"));
        ASSERT_TRUE(rig.ok());
        FrameLoop loop;
        PrepareFrameLoop(rig.console(), loop);
        loop.sound = true;
        RewindRing ring;
        ConfigureRewind(ring, 200, limit);
        const int frames = 300;
        const Recorded r = RunPushing(rig, loop, ring, frames);
        const uint32_t depth = RewindDepth(ring);
        ASSERT_GT(depth, 1u);
        EXPECT_LE(depth, 200u);
        EXPECT_LE(RewindMemoryUsed(ring), limit + kStateBufferSize);
        // Back in uneven steps down to the oldest frame the ring can show.
        int frame = frames;
        for (uint32_t step : {1u, 3u, 7u, 1000u}) {
            const uint32_t back = StepBack(ring, rig.console(), loop, step);
            frame -= static_cast<int>(back);
            ASSERT_GE(frame, 1);
            EXPECT_EQ(run::FrameHash(rig.console()), r.hashes[frame]) << "frame " << frame;
        }
        EXPECT_EQ(frame, frames - static_cast<int>(depth) + 1);
        EXPECT_EQ(StepBack(ring, rig.console(), loop, 1), 0u) << "nothing older is kept";
    }
}

TEST(RewindRing, AnotherCartridgeStartsOver) {
    FrameRig nrom(TestRomPath("state_nrom.nes"));
    FrameRig unrom(TestRomPath("state_unrom.nes"));
    ASSERT_TRUE(nrom.ok() && unrom.ok());
    FrameLoop loop;
    PrepareFrameLoop(nrom.console(), loop);
    RewindRing ring;
    ConfigureRewind(ring, 60);
    RunPushing(nrom, loop, ring, 10);
    EXPECT_EQ(RewindDepth(ring), 10u);
    PrepareFrameLoop(unrom.console(), loop);
    PushRewindState(ring, unrom.console());
    EXPECT_EQ(RewindDepth(ring), 0u) << "an NROM state is no step back from a UNROM one";
    ConfigureRewind(ring, 0);
    PushRewindState(ring, unrom.console());
    EXPECT_EQ(StepBack(ring, unrom.console(), loop, 1), 0u);
}

// MMC5 with 64 KB of board RAM keeps its upper 32 KB in an added state section: stepping back
// brings those bytes back to what they held then.
TEST(RewindRing, BoardRamBeyondTheDocumentedSectionsGoesBackToo) {
    auto owner =
        PoweredConsole({.mapper = 5, .prgBanks = 8, .chrBanks = 1, .nes2 = true, .byte10 = 0x0A});
    ASSERT_NE(owner, nullptr);
    Console& c = *owner;
    ASSERT_EQ(c.cart.boardRam.size(), 0x10000u);
    FrameLoop loop;
    PrepareFrameLoop(c, loop);
    RewindRing ring;
    ConfigureRewind(ring, 60);
    PushRewindState(ring, c);
    const uint32_t frames = 20;
    for (uint32_t i = 1; i <= frames; ++i) {
        RunFrame(c, loop);
        c.cart.boardRam[0xC000 + i] = static_cast<uint8_t>(0x80 + i);  // a mark per frame
        PushRewindState(ring, c);
    }
    const uint32_t back = StepBack(ring, c, loop, 5);
    ASSERT_EQ(back, 5u);
    // The frame shown was run again from the state after frame 14, which held marks 1-14.
    for (uint32_t i = 1; i <= frames; ++i) {
        const uint8_t expected = i <= frames - back - 1 ? static_cast<uint8_t>(0x80 + i) : 0;
        EXPECT_EQ(c.cart.boardRam[0xC000 + i], expected) << "mark of frame " << i;
    }
}

}  // namespace
}  // namespace quil::test
