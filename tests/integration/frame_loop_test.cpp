// The frame loop's budget: sound blocks per frame, the per-line CPU targets (and the MMC3
// split of the line), and the CPU time a frame receives on average.
#include "core/frame_loop.h"

#include <gtest/gtest.h>

#include <vector>

#include "cpu/cpu.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

// The beeping program keeps rendering off, so every CPU cycle is spent in the loop's slices.
std::unique_ptr<Console> Beep(bool pal) {
    auto c = test::LoadCartridgeConsole(test::TestRomPath("beep.nes"));
    if (c) c->isPal = pal;
    return c;
}

void CountBytes(void* context, const uint8_t*, uint32_t count) {
    *static_cast<uint64_t*>(context) += count;
}

TEST(FrameLoop, SoundBlocksMake735SamplesPerNtscFrameAnd882Pal) {
    for (const bool pal : {false, true}) {
        SCOPED_TRACE(pal ? "PAL" : "NTSC");
        auto c = Beep(pal);
        ASSERT_NE(c, nullptr);
        FrameLoop loop;
        PrepareFrameLoop(*c, loop);
        uint64_t bytes = 0;
        loop.sound = true;
        loop.audio = {CountBytes, &bytes};
        RunFrame(*c, loop);  // from power-up: lines 0-239 only
        for (int frame = 0; frame < 5; ++frame) {
            bytes = 0;
            RunFrame(*c, loop);
            EXPECT_EQ(bytes, 2u * SamplesPerFrame(pal)) << "frame " << frame;
        }
        EXPECT_EQ(SamplesPerFrame(pal), pal ? 882 : 735);
        loop.sound = false;  // no sound, no blocks
        bytes = 0;
        RunFrame(*c, loop);
        EXPECT_EQ(bytes, 0u);
    }
}

TEST(FrameLoop, LineTargetsAndTheMmc3SplitAreExact) {
    const LineTargets ntsc = LineTargetsFor(false);
    EXPECT_EQ(ntsc.whole, 7'449'261);
    EXPECT_EQ(ntsc.firstEighth, 931'157);
    EXPECT_EQ(ntsc.rest, 6'518'103);
    const LineTargets pal = LineTargetsFor(true);
    EXPECT_EQ(pal.whole, 6'984'650);
    EXPECT_EQ(pal.firstEighth, 873'081);
    EXPECT_EQ(pal.rest, 6'111'569);
}

// What one scanline did, in order: CPU slices (their targets) and the board's hook (0).
std::vector<int32_t> g_events;
void RecordHook(Console&) {
    g_events.push_back(0);
}
void RecordSlice(Console& c, int32_t target, void*) {
    g_events.push_back(target);
    RunCycles(c, target);
}

TEST(FrameLoop, TheMmc3HookRunsOneEighthIntoTheLineOthersBeforeIt) {
    for (const uint32_t mapper : {4u, 0u}) {
        for (const bool pal : {false, true}) {
            SCOPED_TRACE(testing::Message() << "mapper " << mapper << (pal ? " PAL" : " NTSC"));
            auto c = Beep(pal);
            ASSERT_NE(c, nullptr);
            c->cart.flags = (c->cart.flags & ~0xFFu) | mapper;
            c->board.scanlineHook = RecordHook;
            FrameLoop loop;
            PrepareFrameLoop(*c, loop);
            loop.runSlice = RecordSlice;
            g_events.clear();
            RunScanline(*c, loop);
            const LineTargets t = LineTargetsFor(pal);
            const std::vector<int32_t> expected =
                mapper == 4 ? std::vector<int32_t>{t.firstEighth, 0, t.rest}
                            : std::vector<int32_t>{0, t.whole};
            EXPECT_EQ(g_events, expected);
        }
    }
}

// Cycles a slice really ran: its target plus the change of the carried overshoot.
struct CycleCount {
    int64_t total16 = 0;  // 16.16
};
void CountingSlice(Console& c, int32_t target, void* context) {
    const int32_t before = c.cpu.cycles;
    RunCycles(c, target);
    static_cast<CycleCount*>(context)->total16 += int64_t{target} + c.cpu.cycles - before;
}

TEST(FrameLoop, AFrameAveragesItsLinesOfCpuTime) {
    struct Case {
        bool pal;
        int lines;
        double cyclesPerFrame;
    } cases[] = {{false, 262, 29'780.66}, {true, 312, 33'252.12}};
    for (const Case& tc : cases) {
        SCOPED_TRACE(tc.pal ? "PAL" : "NTSC");
        auto c = Beep(tc.pal);
        ASSERT_NE(c, nullptr);
        FrameLoop loop;
        PrepareFrameLoop(*c, loop);
        RunFrame(*c, loop);
        CycleCount count;
        loop.runSlice = CountingSlice;
        loop.sliceContext = &count;
        constexpr int kFrames = 600;
        for (int frame = 0; frame < kFrames; ++frame) {
            int lines = 0;
            while (!RunScanline(*c, loop)) ++lines;
            ASSERT_EQ(lines + 1, tc.lines);
        }
        // The overshoot of the last instruction carries over, so the error stays below one
        // instruction however long the run.
        const double perFrame = count.total16 / 65536.0 / kFrames;
        EXPECT_NEAR(perFrame, tc.cyclesPerFrame, 0.02);
    }
}

}  // namespace
}  // namespace quil
