// The sound of a run as quil-run --wav writes it: a program that beeps at 440 Hz for two
// seconds must give a mono 44100 Hz 16-bit file of the right length and pitch.
#include <gtest/gtest.h>

#include <vector>

#include "runner/headless_run.h"
#include "sound/apu_harness.h"
#include "sound/audio_test_support.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

TEST(WavOutput, BeepingProgramGivesTheRightHeaderLengthAndPitch) {
    test::TempFolder folder;
    const std::string wav = (folder.path / "beep.wav").string();
    run::RunOptions options;
    options.file = test::TestRomPath("beep.nes");
    options.frames = 120;
    options.framesGiven = true;
    options.wavFile = wav;
    run::Session s(options);
    ASSERT_EQ(run::Run(s, nullptr, nullptr), run::kExitOk);

    // The first frame ends at line 240, after three of its four sound blocks.
    const uint32_t samples = 735 * 120 - 183;
    EXPECT_EQ(s.outcome.audioBytes, samples * 2u);

    const std::vector<uint8_t> w = test::ReadBytes(wav);
    ASSERT_EQ(w.size(), 44u + samples * 2);
    EXPECT_EQ(std::string(w.begin(), w.begin() + 4), "RIFF");
    EXPECT_EQ(test::Le32(w, 4), 36u + samples * 2);
    EXPECT_EQ(std::string(w.begin() + 8, w.begin() + 16), "WAVEfmt ");
    EXPECT_EQ(test::Le16(w, 20), 1u);  // PCM
    EXPECT_EQ(test::Le16(w, 22), 1u);  // mono
    EXPECT_EQ(test::Le32(w, 24), 44100u);
    EXPECT_EQ(test::Le32(w, 28), 88200u);
    EXPECT_EQ(test::Le16(w, 32), 2u);
    EXPECT_EQ(test::Le16(w, 34), 16u);
    EXPECT_EQ(std::string(w.begin() + 36, w.begin() + 40), "data");
    EXPECT_EQ(test::Le32(w, 40), samples * 2u);

    std::vector<int16_t> pcm(samples);
    for (size_t i = 0; i < pcm.size(); ++i)
        pcm[i] = static_cast<int16_t>(test::Le16(w, 44 + 2 * i));
    const double seconds = samples / 44100.0;
    EXPECT_NEAR(test::RisingCrossings(pcm) / seconds, test::kNtscCpuClock / (16 * 254), 2.0);
    EXPECT_EQ(test::PeakLevel(pcm), 15 * 256);
}

TEST(WavOutput, WithoutSoundTheFileHoldsOnlyItsHeader) {
    test::TempFolder folder;
    const std::string wav = (folder.path / "quiet.wav").string();
    run::RunOptions options;
    options.file = test::TestRomPath("beep.nes");
    options.frames = 10;
    options.wavFile = wav;
    options.noSound = true;
    run::Session s(options);
    ASSERT_EQ(run::Run(s, nullptr, nullptr), run::kExitOk);
    const std::vector<uint8_t> w = test::ReadBytes(wav);
    ASSERT_EQ(w.size(), 44u);
    EXPECT_EQ(test::Le32(w, 4), 36u);
    EXPECT_EQ(test::Le32(w, 40), 0u);
}

}  // namespace
}  // namespace quil
