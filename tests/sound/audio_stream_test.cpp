#include "sound/audio_stream.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <fstream>
#include <regex>
#include <thread>
#include <vector>

#include "sound/audio_test_support.h"

namespace quil::test {
namespace {

using Clock = std::chrono::steady_clock;

AudioStreamConfig Config(uint16_t samplesPerBlock, uint8_t channels) {
    AudioStreamConfig c;
    c.samplesPerBlock = samplesPerBlock;
    c.channels = channels;
    return c;
}

// Bytes whose values tell where they came from.
std::vector<uint8_t> Pattern(size_t n, uint32_t seed) {
    std::vector<uint8_t> v(n);
    for (size_t i = 0; i < n; ++i) v[i] = static_cast<uint8_t>((seed * 131 + i * 7 + 1) & 0xFF);
    return v;
}

std::vector<uint8_t> Pull(AudioStream& s, uint32_t bytes) {
    std::vector<uint8_t> out(bytes, 0xEE);
    FillAudioSegment(s, out.data(), bytes);
    return out;
}

bool AllEqual(const std::vector<uint8_t>& v, uint8_t value) {
    return std::all_of(v.begin(), v.end(), [&](uint8_t b) { return b == value; });
}

TEST(AudioStream, BlockSizesFollowTheFormat) {
    struct Case {
        uint16_t samples;
        uint8_t channels;
        uint32_t bytes;
    } cases[] = {{1470, 1, 2940}, {1470, 2, 5880}, {735, 1, 1470}, {735, 2, 2940}};
    for (const Case& bc : cases) {
        AudioStream s;
        ASSERT_TRUE(OpenAudioStream(s, Config(bc.samples, bc.channels)));
        EXPECT_EQ(s.blockBytes, bc.bytes);
    }
}

// The frame loop queues 184, 184, 184 and 183 samples a frame (NTSC). A 1470-sample block
// holds two frames; the low-latency 735-sample block holds one.
TEST(AudioStream, QuarterFrameBlocksFillWholeQueueBlocks) {
    struct Case {
        uint16_t samplesPerBlock;
        uint8_t channels;
        int framesPerBlock;
    } cases[] = {{1470, 1, 2}, {735, 1, 1}, {1470, 2, 2}, {735, 2, 1}};
    const uint32_t quarter[4] = {184, 184, 184, 183};
    for (const Case& qc : cases) {
        SCOPED_TRACE(::testing::Message() << qc.samplesPerBlock << " x " << int(qc.channels));
        AudioStream s;
        ASSERT_TRUE(OpenAudioStream(s, Config(qc.samplesPerBlock, qc.channels)));
        StartAudioStream(s);
        std::vector<uint8_t> sent;
        const int calls = 4 * qc.framesPerBlock;
        for (int k = 0; k < calls; ++k) {
            EXPECT_EQ(s.readyHead, nullptr) << "ready before call " << k;
            const std::vector<uint8_t> block = Pattern(quarter[k % 4] * 2 * qc.channels, k);
            EXPECT_EQ(QueueAudio(s, block.data(), static_cast<uint32_t>(block.size())), 1u);
            sent.insert(sent.end(), block.begin(), block.end());
        }
        ASSERT_NE(s.readyHead, nullptr);
        EXPECT_EQ(s.readyHead->next, nullptr);
        EXPECT_EQ(s.fillOffset, 0u);
        ASSERT_EQ(sent.size(), s.blockBytes);
        EXPECT_EQ(Pull(s, s.blockBytes), sent);
    }
}

TEST(AudioStream, StalledDeviceMakesTheFourthBlockWaitOnceThenDrops) {
    AudioStream s;
    ASSERT_TRUE(OpenAudioStream(s, Config(1470, 1)));
    StartAudioStream(s);
    std::vector<std::vector<uint8_t>> blocks;
    for (int k = 0; k < 4; ++k) blocks.push_back(Pattern(s.blockBytes, k));
    for (int k = 0; k < 3; ++k) QueueAudio(s, blocks[k].data(), s.blockBytes);
    EXPECT_EQ(s.freeHead, nullptr);  // every block waits to be played

    const auto t0 = Clock::now();
    EXPECT_EQ(QueueAudio(s, blocks[3].data(), s.blockBytes), 1u);
    const double waitedMs = std::chrono::duration<double, std::milli>(Clock::now() - t0).count();
    EXPECT_GE(waitedMs, 450);
    EXPECT_LT(waitedMs, 1500);

    // The three queued blocks play; the fourth was dropped, so silence follows.
    for (int k = 0; k < 3; ++k) EXPECT_EQ(Pull(s, s.blockBytes), blocks[k]);
    EXPECT_TRUE(AllEqual(Pull(s, s.blockBytes), 0));
}

TEST(AudioStream, ProducerGoesOnAsSoonAsTheDeviceFreesABlock) {
    AudioStream s;
    ASSERT_TRUE(OpenAudioStream(s, Config(735, 1)));
    StartAudioStream(s);
    std::vector<std::vector<uint8_t>> blocks;
    for (int k = 0; k < 4; ++k) blocks.push_back(Pattern(s.blockBytes, k));
    for (int k = 0; k < 3; ++k) QueueAudio(s, blocks[k].data(), s.blockBytes);
    std::vector<uint8_t> first;
    std::thread device([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        first = Pull(s, s.blockBytes);
    });
    QueueAudio(s, blocks[3].data(), s.blockBytes);
    device.join();
    EXPECT_EQ(first, blocks[0]);
    for (int k = 1; k < 4; ++k) EXPECT_EQ(Pull(s, s.blockBytes), blocks[k]);
}

TEST(AudioStream, NothingQueuedPlaysSilence) {
    for (uint8_t bits : {16, 8}) {
        SCOPED_TRACE(int(bits));
        AudioStream s;
        AudioStreamConfig config = Config(735, 1);
        config.bitsPerSample = bits;
        ASSERT_TRUE(OpenAudioStream(s, config));
        const uint8_t silence = bits == 8 ? 128 : 0;
        EXPECT_TRUE(AllEqual(Pull(s, s.blockBytes), silence));  // opened, not started
        StartAudioStream(s);
        EXPECT_TRUE(AllEqual(Pull(s, s.blockBytes), silence));
        // Part of a block is not played until the block is complete.
        const std::vector<uint8_t> half = Pattern(s.blockBytes / 2, 1);
        QueueAudio(s, half.data(), static_cast<uint32_t>(half.size()));
        EXPECT_TRUE(AllEqual(Pull(s, s.blockBytes), silence));
    }
}

TEST(AudioStream, RestartDiscardsPartBlocksAndDropsWhileStopped) {
    AudioStream s;
    ASSERT_TRUE(OpenAudioStream(s, Config(735, 1)));
    const std::vector<uint8_t> block = Pattern(s.blockBytes, 7);
    QueueAudio(s, block.data(), s.blockBytes);  // not started yet: dropped
    StartAudioStream(s);
    EXPECT_EQ(s.readyHead, nullptr);
    QueueAudio(s, block.data(), s.blockBytes / 2);
    StopAudioStream(s);
    QueueAudio(s, block.data(), s.blockBytes);  // stopped: dropped
    StartAudioStream(s);
    EXPECT_TRUE(AllEqual(Pull(s, s.blockBytes), 0));
    QueueAudio(s, block.data(), s.blockBytes);
    EXPECT_EQ(Pull(s, s.blockBytes), block);
}

TEST(AudioStream, PullsOfOtherSizesTakeBlocksPiecewise) {
    AudioStream s;
    ASSERT_TRUE(OpenAudioStream(s, Config(735, 1)));
    StartAudioStream(s);
    const std::vector<uint8_t> a = Pattern(s.blockBytes, 1), b = Pattern(s.blockBytes, 2);
    QueueAudio(s, a.data(), s.blockBytes);
    QueueAudio(s, b.data(), s.blockBytes);
    std::vector<uint8_t> got;
    for (int i = 0; i < 3; ++i) {
        const std::vector<uint8_t> piece = Pull(s, 980);  // two thirds of a block
        got.insert(got.end(), piece.begin(), piece.end());
    }
    std::vector<uint8_t> expected = a;
    expected.insert(expected.end(), b.begin(), b.end());
    EXPECT_EQ(got, expected);
}

TEST(AudioStream, StopWaitsForThePullingDeviceToNoticeNotForTheFullBound) {
    PullingDevice device;
    AudioStream s({}, device.Hooks());
    ASSERT_TRUE(OpenAudioStream(s, Config(735, 1)));
    StartAudioStream(s);
    const std::vector<uint8_t> block = Pattern(s.blockBytes, 3);
    for (int i = 0; i < 20; ++i) QueueAudio(s, block.data(), s.blockBytes);
    const auto t0 = Clock::now();
    StopAudioStream(s);
    EXPECT_LT(Clock::now() - t0, std::chrono::milliseconds(1000));
    EXPECT_EQ(s.running, kAudioStopped);
    EXPECT_EQ(device.stops, 1);
    EXPECT_GT(device.pulls, 0);
    CloseAudioStream(s);
    EXPECT_EQ(device.closes, 1);
    EXPECT_FALSE(s.open);
}

TEST(AudioStream, FailuresAreLoggedAndReportedFalse) {
    TempFolder home;
    PullingDevice device;
    device.openResult = false;
    {
        AudioStream s(home.path, device.Hooks());
        EXPECT_FALSE(OpenAudioStream(s, Config(735, 1)));
        CloseAudioStream(s);  // the caller closes after a failed open
        EXPECT_EQ(device.closes, 1);

        AudioStreamConfig empty = Config(735, 1);
        empty.queueBlocks = 0;
        EXPECT_FALSE(OpenAudioStream(s, empty));
        CloseAudioStream(s);
        EXPECT_FALSE(BeginWavCapture(s, home.path / "no-such-folder" / "x.wav"));
    }
    std::ifstream log(home.path / "dsound.log", std::ios::binary);
    std::string all((std::istreambuf_iterator<char>(log)), std::istreambuf_iterator<char>());
    EXPECT_NE(all.find("  Heap allocation failed\r\n"), std::string::npos) << all;
    EXPECT_NE(all.find("  Unable to open file for stream\r\n"), std::string::npos) << all;
}

TEST(AudioLog, AppendsDateTimeTwoBlanksMessageCrLf) {
    TempFolder home;
    AudioLog(home.path, "Error 0x%08X - %s", 0x8878000Au, "Stop failed");
    AudioLog(home.path, "second");
    std::ifstream f(home.path / "dsound.log", std::ios::binary);
    const std::string text((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    const std::regex line(
        "(\\d{4})/(\\d{2})/(\\d{2}) (\\d{2}):(\\d{2}):(\\d{2})  Error 0x8878000A - Stop failed\r\n"
        "\\d{4}/\\d{2}/\\d{2} \\d{2}:\\d{2}:\\d{2}  second\r\n");
    std::smatch m;
    ASSERT_TRUE(std::regex_match(text, m, line)) << text;
    EXPECT_GE(std::stoi(m[1]), 2024);
    EXPECT_LE(std::stoi(m[2]), 12);
    EXPECT_LE(std::stoi(m[4]), 23);

    AudioLog({}, "lost");  // no folder: nothing written anywhere
}

TEST(WavCapture, HeaderAndLengthMatchTheQueuedBytes) {
    TempFolder home;
    const auto file = home.path / "out.wav";
    for (uint8_t channels : {1, 2}) {
        SCOPED_TRACE(int(channels));
        AudioStream s;
        ASSERT_TRUE(OpenAudioStream(s, Config(735, channels)));
        ASSERT_TRUE(BeginWavCapture(s, file));
        EXPECT_EQ(ReadBytes(file).size(), 44u);
        StartAudioStream(s);
        const std::vector<uint8_t> data = Pattern(1000, channels);
        QueueAudio(s, data.data(), 1000);  // captured even though no block completes
        QueueAudio(s, data.data(), 472);
        EndWavCapture(s);
        const std::vector<uint8_t> w = ReadBytes(file);
        ASSERT_EQ(w.size(), 44u + 1472u);
        EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
        EXPECT_EQ(Le32(w, 4), w.size() - 8);
        EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
        EXPECT_EQ(Le32(w, 16), 16u);
        EXPECT_EQ(Le16(w, 20), 1u);
        EXPECT_EQ(Le16(w, 22), channels);
        EXPECT_EQ(Le32(w, 24), 44100u);
        EXPECT_EQ(Le32(w, 28), 44100u * 2 * channels);
        EXPECT_EQ(Le16(w, 32), 2u * channels);
        EXPECT_EQ(Le16(w, 34), 16u);
        EXPECT_EQ(std::string(w.begin() + 36, w.begin() + 40), "data");
        EXPECT_EQ(Le32(w, 40), 1472u);
        EXPECT_TRUE(std::equal(data.begin(), data.end(), w.begin() + 44));
    }
}

TEST(WavCapture, SurvivesReopenInStereoUnderTheMonoHeader) {
    TempFolder home;
    const auto file = home.path / "switch.wav";
    AudioStream s;
    ASSERT_TRUE(OpenAudioStream(s, Config(1470, 1)));
    StartAudioStream(s);
    ASSERT_TRUE(BeginWavCapture(s, file));
    const std::vector<uint8_t> mono = Pattern(368, 1), stereo = Pattern(736, 2);
    QueueAudio(s, mono.data(), 368);
    // The mono/stereo switch: close, reopen in the other format, start again.
    CloseAudioStream(s);
    QueueAudio(s, mono.data(), 368);  // closed: not captured
    ASSERT_TRUE(OpenAudioStream(s, Config(1470, 2)));
    StartAudioStream(s);
    QueueAudio(s, stereo.data(), 736);
    EndWavCapture(s);
    const std::vector<uint8_t> w = ReadBytes(file);
    ASSERT_EQ(w.size(), 44u + 368 + 736);
    EXPECT_EQ(Le16(w, 22), 1u);
    EXPECT_EQ(Le16(w, 32), 2u);
    EXPECT_EQ(Le32(w, 40), 368u + 736);
}

TEST(WavCapture, NewCaptureFinishesThePreviousOne) {
    TempFolder home;
    AudioStream s;
    ASSERT_TRUE(OpenAudioStream(s, Config(735, 1)));
    StartAudioStream(s);
    ASSERT_TRUE(BeginWavCapture(s, home.path / "a.wav"));
    const std::vector<uint8_t> data = Pattern(100, 0);
    QueueAudio(s, data.data(), 100);
    ASSERT_TRUE(BeginWavCapture(s, home.path / "b.wav"));
    QueueAudio(s, data.data(), 100);
    QueueAudio(s, data.data(), 100);
    EndWavCapture(s);
    EXPECT_EQ(Le32(ReadBytes(home.path / "a.wav"), 40), 100u);
    EXPECT_EQ(Le32(ReadBytes(home.path / "b.wav"), 40), 200u);
}

}  // namespace
}  // namespace quil::test
