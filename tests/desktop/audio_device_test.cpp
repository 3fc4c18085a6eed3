// The SDL device side, run on SDL's "dummy" driver (no sound hardware needed).
#include "desktop/audio/audio_device.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "sound/audio_test_support.h"

namespace quil::test {
namespace {

TEST(SdlAudioDevice, DummyDriverPullsQueuedBlocksAndStops) {
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    TempFolder home;
    SdlAudioDevice device;
    AudioStream s(home.path, SdlAudioDeviceHooks(device));
    std::atomic<int> filled{0};
    s.graphSink = [&](const uint8_t*, uint32_t) { ++filled; };
    AudioStreamConfig config;
    config.samplesPerBlock = 735;
    config.channels = 2;
    ASSERT_TRUE(OpenAudioStream(s, config));
    EXPECT_NE(device.id, 0u);
    StartAudioStream(s);
    // Ten blocks through a three-block queue: each only fits once the device played one, so
    // all ten are filled only if the device keeps pulling (a stalled one would drop seven).
    const std::vector<uint8_t> block(s.blockBytes, 0x11);
    for (int i = 0; i < 10; ++i) QueueAudio(s, block.data(), s.blockBytes);
    EXPECT_EQ(filled, 10);
    StopAudioStream(s);
    EXPECT_EQ(s.running, kAudioStopped);
    CloseAudioStream(s);
    EXPECT_EQ(device.id, 0u);
    EXPECT_FALSE(device.subsystemStarted);
}

TEST(SdlAudioDevice, NoUsableDriverIsLoggedAndOpenFails) {
    setenv("SDL_AUDIODRIVER", "no-such-driver", 1);
    TempFolder home;
    SdlAudioDevice device;
    {
        AudioStream s(home.path, SdlAudioDeviceHooks(device));
        EXPECT_FALSE(OpenAudioStream(s, AudioStreamConfig{}));
        CloseAudioStream(s);
    }
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    EXPECT_FALSE(device.subsystemStarted);
    std::ifstream f(home.path / "dsound.log", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("  Unable to initialize SDL audio: "), std::string::npos) << text;
}

}  // namespace
}  // namespace quil::test
