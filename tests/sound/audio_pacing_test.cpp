#include "sound/audio_pacing.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

TEST(SteeredClock, FollowsRealTimeAndLeansOnTheQueue) {
    SteeredClock clock;
    constexpr uint32_t low = 2940, high = 5880;
    EXPECT_EQ(clock.Now(1'000'000, std::nullopt, low, high), 1000u);
    EXPECT_EQ(clock.Now(2'000'000, std::nullopt, low, high), 2000u) << "no sound: real time";
    EXPECT_EQ(clock.Now(3'000'000, 100, low, high), 3000u);  // rate chosen now, used next
    EXPECT_EQ(clock.rate(), 1005);
    EXPECT_EQ(clock.Now(4'000'000, 100, low, high), 4005u) << "a starving queue: 0.5 % fast";
    EXPECT_EQ(clock.Now(5'000'000, 9000, low, high), 5010u);
    EXPECT_EQ(clock.rate(), 995);
    EXPECT_EQ(clock.Now(6'000'000, 4000, low, high), 6005u) << "a full queue: 0.5 % slow";
    EXPECT_EQ(clock.rate(), 1000);
    EXPECT_EQ(clock.Now(7'000'000, 4000, low, high), 7005u);
    EXPECT_EQ(clock.Now(6'500'000, 4000, low, high), 7005u) << "never backwards";
}

TEST(SteeredClock, QueueLevelCountsReadyAndFillingBytes) {
    AudioStream s;
    EXPECT_FALSE(QueuedAudioBytes(s)) << "not running";
    AudioStreamConfig config;
    config.samplesPerBlock = 100;
    ASSERT_TRUE(OpenAudioStream(s, config));
    StartAudioStream(s);
    ASSERT_EQ(QueuedAudioBytes(s), 0u);
    std::vector<uint8_t> bytes(450, 1);  // two full blocks of 200 bytes and 50 more
    QueueAudio(s, bytes.data(), static_cast<uint32_t>(bytes.size()));
    EXPECT_EQ(QueuedAudioBytes(s), 450u);
    std::vector<uint8_t> out(120);
    FillAudioSegment(s, out.data(), static_cast<uint32_t>(out.size()));
    EXPECT_EQ(QueuedAudioBytes(s), 330u);
    CloseAudioStream(s);
    EXPECT_FALSE(QueuedAudioBytes(s));
}

}  // namespace
}  // namespace quil
