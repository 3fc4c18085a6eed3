#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <vector>

#include "cpu/cpu.h"
#include "sound/apu_harness.h"

namespace quil::test {
namespace {

constexpr uint16_t kIrqVector = 0x1234;

// Sample memory in $8000-$9FFF (window 4) and $C000-$FFFF (windows 6 and 7), the IRQ vector
// at $FFFE, and a CPU ready to take an interrupt.
struct DmcHarness : ApuHarness {
    std::array<uint8_t, 0x2000> rom4{}, rom6{}, rom7{};

    DmcHarness() {
        c->bankTable[4] = rom4.data();
        c->bankTable[6] = rom6.data();
        c->bankTable[7] = rom7.data();
        rom7[0x1FFE] = kIrqVector & 0xFF;
        rom7[0x1FFF] = kIrqVector >> 8;
        ResetCpu();
    }
    void ResetCpu() {
        c->cpu.P = 0;
        c->cpu.S = 0xFD;
        c->cpu.PC = 0x8000;
        c->cpu.cycles = 0;
    }
    void Play(uint8_t control, uint8_t addressByte, uint8_t lengthByte) {
        Write(0x4010, control);
        Write(0x4012, addressByte);
        Write(0x4013, lengthByte);
        Write(0x4015, 0x10);
    }
};

// The sample values with consecutive repeats removed, in units (value / 256).
std::vector<int> Levels(const std::vector<int16_t>& s) {
    std::vector<int> levels;
    for (int16_t v : s) {
        if (levels.empty() || levels.back() != v / 256) levels.push_back(v / 256);
    }
    return levels;
}

TEST(ApuDmc, BitsStepTheLevelLeastSignificantFirst) {
    DmcHarness h;
    h.rom6[0] = 0x0F;  // four steps up, four down
    h.Play(0x0F, 0x00, 0x00);
    EXPECT_EQ(h.Status() & 0x10, 0x10);
    // Heard as 1.5 x the DAC value.
    EXPECT_EQ(Levels(h.Render(64)), (std::vector<int>{0, 1, 3, 4, 6, 4, 3, 1, 0}));
    EXPECT_EQ(h.Status() & 0x10, 0);
    EXPECT_EQ(h.c->cpu.cycles, kCycle);  // one byte fetched, one cycle stolen
}

TEST(ApuDmc, LevelIsLimitedAndEachByteStealsACycle) {
    for (uint8_t fill : {0xFF, 0x00}) {
        SCOPED_TRACE(static_cast<int>(fill));
        DmcHarness h;
        h.rom6.fill(fill);
        h.Play(0x0F, 0x00, 0x01);  // 17 bytes
        std::vector<int16_t> s = h.RenderFrames(1, false);
        const std::vector<int16_t> more = h.Render(100);
        s.insert(s.end(), more.begin(), more.end());
        const int extreme =
            fill ? *std::max_element(s.begin(), s.end()) : *std::min_element(s.begin(), s.end());
        EXPECT_EQ(extreme, fill ? 46 * 256 : -48 * 256);  // DAC 31 or -32, times 1.5
        EXPECT_EQ(h.c->cpu.cycles, 17 * kCycle);
    }
}

TEST(ApuDmc, RateIndexSetsBitsPerSecond) {
    struct Case {
        uint8_t index;
        double bitsPerSecond;
    } cases[] = {{0x0, 4182}, {0x7, 8363}, {0xC, 16885}, {0xF, 33144}};
    for (const Case& rc : cases) {
        SCOPED_TRACE(static_cast<int>(rc.index));
        DmcHarness h;
        h.rom6.fill(0xFF);
        h.Play(rc.index, 0x00, 0x01);
        const std::vector<int16_t> s = h.RenderFrames(1, false);
        // Eight bits up: the level reaches 12 after eight bit times.
        const auto it = std::find(s.begin(), s.end(), 12 * 256);
        ASSERT_NE(it, s.end());
        const double samples = static_cast<double>(it - s.begin());
        EXPECT_NEAR(samples, 8 * 44100.0 / rc.bitsPerSecond, 1.5);
    }
}

TEST(ApuDmc, AddressStartsAtC000PlusSixtyFourPerStepAndWrapsToEightThousand) {
    DmcHarness h;
    h.rom7.fill(0x00);
    h.rom4[0] = 0xFF;          // $8000: the byte after $FFFF
    h.rom6[0x40] = 0x0F;       // $C040 would be the sample at $4012 = 1
    h.Play(0x4F, 0xFF, 0x04);  // $FFC0, 65 bytes, looping
    std::vector<int16_t> s = h.RenderFrames(2, false);
    std::vector<int> levels = Levels(s);
    // 64 bytes of zeros pin the DAC at -32 (level -48); the byte fetched from $8000 lifts it by
    // eight steps to -24 (level -36) before the loop starts over.
    const auto bottom = std::find(levels.begin(), levels.end(), -48);
    ASSERT_NE(bottom, levels.end());
    EXPECT_EQ(*std::max_element(bottom, levels.end()), -36);

    DmcHarness second;
    second.rom6[0x40] = 0x0F;
    second.Play(0x0F, 0x01, 0x00);
    EXPECT_EQ(Levels(second.Render(64)), (std::vector<int>{0, 1, 3, 4, 6, 4, 3, 1, 0}));
}

TEST(ApuDmc, EndedSampleDecaysLoopingSampleRestarts) {
    DmcHarness once;
    once.rom6[0] = 0xFF;
    once.Play(0x0F, 0x00, 0x00);
    const std::vector<int16_t> a = once.Render(200);
    EXPECT_EQ(*std::max_element(a.begin(), a.end()), 12 * 256);
    EXPECT_EQ(a.back(), 0);  // DAC 8 relaxes to 0 one step every fourth sample
    EXPECT_EQ(once.Status() & 0x10, 0);

    DmcHarness looped;
    looped.rom6[0] = 0xFF;
    looped.Play(0x4F, 0x00, 0x00);
    const std::vector<int16_t> b = looped.Render(200);
    EXPECT_EQ(*std::max_element(b.begin(), b.end()), 46 * 256);  // keeps climbing to the limit
    EXPECT_EQ(looped.Status() & 0x10, 0x10);
    EXPECT_EQ(looped.c->cpu.PC, 0x8000u);  // a loop never interrupts
}

TEST(ApuDmc, EndOfSampleInterruptsOnceUntilAcknowledged) {
    DmcHarness h;
    h.rom6[0] = 0x0F;
    h.Play(0x8F, 0x00, 0x00);
    h.Render(64);
    EXPECT_EQ(h.c->cpu.PC, kIrqVector);
    EXPECT_EQ(h.c->cpu.P & 0x04, 0x04);
    EXPECT_EQ(h.c->ram[0x1FD], 0x80);  // return address pushed
    EXPECT_EQ(h.c->ram[0x1FC], 0x00);

    // Replaying while the interrupt flag (status bit 7) is still set raises nothing.
    h.ResetCpu();
    h.Write(0x4013, 0x00);
    h.Write(0x4012, 0x00);
    h.Render(64);
    EXPECT_EQ(h.c->cpu.PC, 0x8000u);

    // A $4015 write clears the flag; the next end interrupts again.
    h.Write(0x4015, 0x10);
    h.Write(0x4013, 0x00);
    h.Render(64);
    EXPECT_EQ(h.c->cpu.PC, kIrqVector);

    // Without the enable bit the end is silent.
    DmcHarness quiet;
    quiet.Play(0x0F, 0x00, 0x00);
    quiet.Render(64);
    EXPECT_EQ(quiet.c->cpu.PC, 0x8000u);
}

TEST(ApuDmc, ClearingTheEnableBitPausesWithoutRestart) {
    DmcHarness h;
    h.rom6.fill(0x55);
    h.Play(0x00, 0x00, 0x01);  // 17 bytes at 4182 bits per second: about 84 samples a byte
    h.Render(200);
    const int32_t fetched = h.c->cpu.cycles;
    EXPECT_GT(fetched, 0);
    h.Write(0x4015, 0x00);
    EXPECT_TRUE(Silent(h.Render(250)));
    EXPECT_EQ(h.c->cpu.cycles, fetched);
    EXPECT_EQ(h.Status() & 0x10, 0);
    h.Write(0x4015, 0x10);  // continues where it stopped
    for (int i = 0; i < 8; ++i) h.Render(250);
    EXPECT_EQ(h.c->cpu.cycles, 17 * kCycle);
}

// $4011 levels written since the last block, as the listener hears them: (value & 127) - 64.
TEST(ApuDacQueue, EightOrMoreWritesReplaceTheBlockStretched) {
    struct Case {
        int writes;
        int samples;
        bool pal;
    } cases[] = {
        {8, 184, false}, {16, 184, false}, {8, 183, false}, {8, 222, true}, {40, 220, true}};
    for (const Case& qc : cases) {
        SCOPED_TRACE(::testing::Message() << qc.writes << " writes, " << qc.samples);
        DmcHarness h;
        h.pal = qc.pal;
        std::vector<int> expected;
        for (int k = 0; k < qc.writes; ++k) {
            const uint8_t v = static_cast<uint8_t>(0x80 | (k * 3 % 128));  // bit 7 ignored
            h.Write(0x4011, v);
            expected.push_back((v & 127) - 64);
        }
        const std::vector<int16_t> s = h.Render(qc.samples);
        EXPECT_EQ(Levels(s), expected);
        EXPECT_EQ(s.back() / 256, expected.back());
        // Each level lasts a share of the block.
        const double share = static_cast<double>(qc.samples) / qc.writes;
        int run = 1;
        for (int i = 1; i < qc.samples; ++i) {
            if (s[i] == s[i - 1]) {
                ++run;
            } else {
                EXPECT_NEAR(run, share, 1.5) << i;
                run = 1;
            }
        }
        EXPECT_TRUE(Silent(h.Render(qc.samples)));  // consumed
    }
}

TEST(ApuDacQueue, FewWritesWaitOrAreDropped) {
    // first writes, a block, then the rest of eight writes and another block: two to seven
    // wait and join the later writes; a single one is dropped (and seven alone wait again).
    for (int first : {1, 2, 7}) {
        SCOPED_TRACE(first);
        DmcHarness h;
        std::vector<int> levels;
        for (int k = 0; k < 8; ++k) {
            if (k == first) {
                EXPECT_TRUE(Silent(h.Render(184)));
            }
            h.Write(0x4011, static_cast<uint8_t>(k * 16));
            levels.push_back(k * 16 - 64);
        }
        const std::vector<int16_t> s = h.Render(184);
        if (first == 1) {
            EXPECT_TRUE(Silent(s));
            h.Write(0x4011, 0x7F);  // the seven waiting ones plus this make eight
            levels.erase(levels.begin());
            levels.push_back(63);
            EXPECT_EQ(Levels(h.Render(184)), levels);
        } else {
            EXPECT_EQ(Levels(s), levels);
        }
    }
}

}  // namespace
}  // namespace quil::test
