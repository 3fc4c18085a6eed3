// One second of a pulse tone rendered by the sound unit, queued as the frame loop does, and
// captured to a WAV file: the file must hold the right format, length and pitch.
#include <gtest/gtest.h>

#include <vector>

#include "sound/apu_harness.h"
#include "sound/audio_stream.h"
#include "sound/audio_test_support.h"

namespace quil::test {
namespace {

TEST(WavTone, OneSecondOfPulseToneHasTheRightHeaderLengthAndPitch) {
    struct Case {
        uint8_t channels;
        double leftHz, rightHz;  // mono: only leftHz
    } cases[] = {
        {1, kNtscCpuClock / (16 * 254), 0},
        {2, kNtscCpuClock / (16 * 254), kNtscCpuClock / (16 * 507)},
    };
    for (const Case& tc : cases) {
        SCOPED_TRACE(int(tc.channels));
        TempFolder home;
        const auto file = home.path / "tone.wav";
        ApuHarness h;
        h.stereo = tc.channels == 2;
        h.Write(0x4015, 0x03);
        h.Write(0x4000, 0xBF);  // duty 2, length held, constant volume 15
        h.Write(0x4002, 253 & 0xFF);
        h.Write(0x4003, 253 >> 8);
        if (h.stereo) {
            h.Write(0x4004, 0xBF);
            h.Write(0x4006, 507 & 0xFF);
            h.Write(0x4007, 507 >> 8);
        }

        PullingDevice device;
        AudioStream stream(home.path, device.Hooks());
        AudioStreamConfig config;
        config.channels = tc.channels;
        ASSERT_TRUE(OpenAudioStream(stream, config));
        ASSERT_TRUE(BeginWavCapture(stream, file));
        StartAudioStream(stream);
        std::vector<int16_t> block(256 * 2);
        for (int frame = 0; frame < 60; ++frame) {
            for (int q = 0; q < 4; ++q) {
                const int n = kNtscBlocks[q];
                RenderAudioBlock(*h.c, block.data(), n, false, h.stereo, false, &h.c->apu.volumes);
                ClockQuarterFrame(*h.c);
                if (q == 0 || q == 2) ClockHalfFrame(*h.c);
                ASSERT_EQ(QueueAudio(stream, block.data(), n * 2u * tc.channels), 1u);
            }
        }
        CloseAudioStream(stream);
        EndWavCapture(stream);

        const std::vector<uint8_t> w = ReadBytes(file);
        const uint32_t dataBytes = 44100u * 2 * tc.channels;
        ASSERT_EQ(w.size(), 44u + dataBytes);
        EXPECT_EQ(Le32(w, 4), 36u + dataBytes);
        EXPECT_EQ(Le16(w, 20), 1u);
        EXPECT_EQ(Le16(w, 22), tc.channels);
        EXPECT_EQ(Le32(w, 24), 44100u);
        EXPECT_EQ(Le32(w, 28), 44100u * 2 * tc.channels);
        EXPECT_EQ(Le16(w, 32), 2u * tc.channels);
        EXPECT_EQ(Le16(w, 34), 16u);
        EXPECT_EQ(Le32(w, 40), dataBytes);

        std::vector<int16_t> samples(dataBytes / 2);
        for (size_t i = 0; i < samples.size(); ++i) {
            samples[i] = static_cast<int16_t>(Le16(w, 44 + 2 * i));
        }
        EXPECT_NEAR(RisingCrossings(samples, tc.channels, 0), tc.leftHz, 2);
        if (tc.channels == 2) {
            EXPECT_NEAR(RisingCrossings(samples, 2, 1), tc.rightHz, 2);
        }
        EXPECT_EQ(PeakLevel(samples), 15 * 256);
    }
}

}  // namespace
}  // namespace quil::test
