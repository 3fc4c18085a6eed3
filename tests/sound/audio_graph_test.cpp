// The audio graph's trace of one block.
#include "sound/audio_graph.h"

#include <gtest/gtest.h>

#include <vector>

namespace quil {
namespace {

// A 16-bit block whose frame f holds value(f) (both channels in stereo, left + d and right - d
// so that only their average shows).
std::vector<uint8_t> Block16(uint32_t frames, int channels, int (*value)(uint32_t)) {
    std::vector<uint8_t> bytes;
    for (uint32_t f = 0; f < frames; ++f) {
        for (int ch = 0; ch < channels; ++ch) {
            const int v = value(f) + (channels == 2 ? (ch == 0 ? 1000 : -1000) : 0);
            bytes.push_back(static_cast<uint8_t>(v));
            bytes.push_back(static_cast<uint8_t>(v >> 8));
        }
    }
    return bytes;
}

TEST(AudioGraph, OnePointPerStepAtSampleOver390) {
    const auto ramp = [](uint32_t f) { return static_cast<int>(f) * 40 - 29000; };
    const struct {
        uint32_t samples;
        int channels;
        uint32_t step;
    } cases[] = {{735, 1, 3}, {735, 2, 3}, {1470, 1, 6}, {1470, 2, 6}};
    for (const auto& tc : cases) {
        SCOPED_TRACE(testing::Message() << tc.samples << " x " << tc.channels);
        const auto block = Block16(tc.samples, tc.channels, ramp);
        AudioGraphTrace trace;
        AudioGraphPoints(block.data(), tc.samples, tc.channels, 16, trace);
        ASSERT_EQ(trace.count, 245);
        for (int i = 0; i < trace.count; ++i) {
            const int s = ramp(static_cast<uint32_t>(i) * tc.step);
            ASSERT_EQ(trace.y[static_cast<size_t>(i)], 64 - s / 390) << "point " << i;
        }
        // Truncation towards zero on both sides of the centre line.
        EXPECT_EQ(trace.y[0], 64 - (-29000 / 390));  // 138: below the window, clipped
    }
}

TEST(AudioGraph, FullScaleEightBitAndShortBlocks) {
    AudioGraphTrace trace;
    const int16_t extremes[] = {32767, -32768, -389, 390};
    AudioGraphPoints(reinterpret_cast<const uint8_t*>(extremes), 4, 1, 16, trace);
    ASSERT_EQ(trace.count, 4) << "a block shorter than the width takes every frame";
    EXPECT_EQ(trace.y[0], 64 - 84);
    EXPECT_EQ(trace.y[1], 64 + 84);
    EXPECT_EQ(trace.y[2], 64);
    EXPECT_EQ(trace.y[3], 63);

    const uint8_t eightBit[] = {0xFF, 0x00, 0x80, 0x80, 0x00, 0x00};  // stereo pairs
    AudioGraphPoints(eightBit, 3, 2, 8, trace);
    ASSERT_EQ(trace.count, 3);
    EXPECT_EQ(trace.y[0], 64);  // (255 + 0) >> 1 = 127: -256, less than a pixel
    EXPECT_EQ(trace.y[1], 64);
    EXPECT_EQ(trace.y[2], 64 + 128 * 256 / 390);

    AudioGraphPoints(nullptr, 735, 1, 16, trace);
    EXPECT_EQ(trace.count, 0);
}

}  // namespace
}  // namespace quil
