// The expansion chips as a player hears them: our tone programs run in quil-run with --wav, one
// phase per sound, and each phase is measured from the WAV file against the console's own pulse
// channel (phase 0 of every program: 440 Hz, volume 15). Levels are in 16-bit units; a console
// pulse at full volume swings 15 x 256 either side of zero.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <numeric>
#include <string>
#include <vector>

#include "support/quil_run_process.h"
#include "support/test_consoles.h"
#include "support/tone_measure.h"

namespace quil::test {
namespace {

constexpr double kClock = 1789772.8;
constexpr int kSamplesPerFrame = 735;

// Runs a tone program and cuts the recording into its phases (lengths in frames), leaving out
// three frames at each edge of a phase.
std::map<int, Tone> RecordPhases(const std::string& rom, const std::vector<int>& lengths) {
    const std::string wav = testing::TempDir() + rom + ".wav";
    const int frames = std::accumulate(lengths.begin(), lengths.end(), 0) + 5;
    const RunResult r = RunQuilRun("--frames " + std::to_string(frames) + " --wav '" + wav + "' '" +
                                   TestRomPath(rom) + "'");
    EXPECT_EQ(r.exitCode, 0) << r.output;
    const std::vector<int16_t> samples = ReadWavSamples(wav);
    std::map<int, Tone> phases;
    int start = 0;
    for (size_t k = 0; k < lengths.size(); ++k) {
        const size_t from = static_cast<size_t>(start + 3) * kSamplesPerFrame;
        const size_t to = static_cast<size_t>(start + lengths[k] - 3) * kSamplesPerFrame;
        start += lengths[k];
        if (to <= from || to > samples.size()) continue;
        phases[static_cast<int>(k)].samples.assign(samples.begin() + from, samples.begin() + to);
    }
    return phases;
}

const std::vector<int> kEightPhases = {60, 30, 60, 30, 60, 30, 60, 30};

TEST(ExpansionTones, Mmc5PulsesMatchTheConsolePulseAndPcmIsTwiceTheDmcRange) {
    std::map<int, Tone> p = RecordPhases("mmc5_tones.nes", kEightPhases);
    ASSERT_EQ(p.size(), 8u);
    const Tone& apu = p[0];
    EXPECT_EQ(apu.Peak(), 15 * 256);
    // Pulse 1: 440 Hz at the console pulse's level (the same DAC), inverted.
    EXPECT_NEAR(p[2].Frequency(), kClock / (16 * 254), 1.0);
    EXPECT_EQ(p[2].Max(), 15 * 256);
    EXPECT_EQ(p[2].Min(), -15 * 256);
    EXPECT_NEAR(Decibels(apu, p[2]), 0.0, 0.1);
    // Pulse 2: 220 Hz, duty 1 (24 of 32 steps high, as on the console's pulses), inverted.
    EXPECT_NEAR(p[4].Frequency(), kClock / (16 * 508), 1.0);
    const auto low =
        std::count_if(p[4].samples.begin(), p[4].samples.end(), [](int16_t s) { return s < 0; });
    EXPECT_NEAR(double(low) / p[4].samples.size(), 0.75, 0.01);
    // PCM: $C0 and $40 in turn are 64 steps either side of the centre.
    EXPECT_EQ(p[6].Max(), 64 * 256);
    EXPECT_EQ(p[6].Min(), -64 * 256);
    EXPECT_GT(p[6].Frequency(), 1000.0);
    for (int pause : {1, 3, 5, 7}) EXPECT_EQ(p[pause].Peak(), 0) << pause;
}

TEST(ExpansionTones, N163PlaysItsWavetableAndEightChannelsAreAsLoudAsOne) {
    std::map<int, Tone> p = RecordPhases("n163_tones.nes", kEightPhases);
    ASSERT_EQ(p.size(), 8u);
    const Tone& apu = p[0];
    const Tone& one = p[2];
    // frequency x clock / (15 x channels x 65536 x wave length)
    EXPECT_NEAR(one.Frequency(), 3868 * kClock / (15.0 * 65536 * 16), 1.0);
    // Samples 15 and 0 at volume 15: (15 - 8) x 15 / 2 and -8 x 15 / 2.
    EXPECT_EQ(one.Max(), 52 * 256);
    EXPECT_EQ(one.Min(), -60 * 256);
    EXPECT_NEAR(Decibels(apu, one), 11.4, 0.3);
    // Eight channels take turns on the output: the average of eight equal notes is one note.
    EXPECT_NEAR(p[4].Frequency(), 30944 * kClock / (15.0 * 8 * 65536 * 16), 1.0);
    EXPECT_NEAR(Decibels(one, p[4]), 0.0, 0.3);
    // Volume is linear: 7 of 15.
    EXPECT_NEAR(Decibels(one, p[6]), 20 * std::log10(7.0 / 15.0), 0.4);
    for (int pause : {1, 3, 5, 7}) EXPECT_EQ(p[pause].Peak(), 0) << pause;
}

TEST(ExpansionTones, Vrc7BuiltInAndCustomPatchesHaveTheirSpectra) {
    std::map<int, Tone> p = RecordPhases("vrc7_tones.nes", kEightPhases);
    ASSERT_EQ(p.size(), 8u);
    const Tone& apu = p[0];
    const Tone& organ = p[2];
    const Tone& sine = p[4];
    const Tone& octave = p[6];
    // The custom patch with a silent modulator is a plain sine at F-number 290, block 4.
    const double a440 = 290 * (3579545.0 / 72) * 8 / 262144;
    EXPECT_NEAR(sine.Frequency(), a440, 1.0);
    EXPECT_LT(sine.Magnitude(2 * a440), 0.01 * sine.Magnitude(a440));
    EXPECT_LT(sine.Magnitude(3 * a440), 0.01 * sine.Magnitude(a440));
    EXPECT_LT(sine.Min(), -20 * 256);
    EXPECT_NEAR(sine.Peak(), 21 * 256, 256);
    EXPECT_NEAR(Decibels(apu, sine), -0.1, 0.5);
    // Carrier multiple 2: one octave up.
    EXPECT_NEAR(octave.Frequency(), 2 * a440, 2.0);
    // Built-in organ: a half-wave carrier (never below zero) modulated at three times the pitch:
    // strong partials at whole multiples of the note and none between them.
    const double fundamental = organ.Magnitude(a440);
    EXPECT_NEAR(organ.Frequency(), a440, 2.0);
    EXPECT_GE(organ.Min(), 0);
    EXPECT_GT(organ.Magnitude(2 * a440), 0.2 * fundamental);
    EXPECT_LT(organ.Magnitude(1.5 * a440), 0.01 * fundamental);
    EXPECT_LT(organ.Magnitude(2.5 * a440), 0.01 * fundamental);
    // Keyed off, the custom patch (release 15) falls silent at once; the organ (release 7)
    // rings on into its pause.
    EXPECT_GT(p[3].Peak(), 256);
    for (int pause : {1, 5, 7}) EXPECT_EQ(p[pause].Peak(), 0) << pause;
}

TEST(ExpansionTones, Sunsoft5bSquaresNoiseAndEnvelope) {
    std::map<int, Tone> p =
        RecordPhases("sunsoft5b_tones.nes", {60, 30, 60, 30, 60, 30, 60, 30, 60, 30});
    ASSERT_EQ(p.size(), 10u);
    const Tone& apu = p[0];
    // clock / (32 x period)
    EXPECT_NEAR(p[2].Frequency(), kClock / (32 * 127), 1.0);
    EXPECT_EQ(p[2].Max(), 30 * 256);
    EXPECT_NEAR(Decibels(apu, p[2]), 6.0, 0.1);
    // Volume 12 against 15: three steps of 3 dB.
    EXPECT_NEAR(Decibels(p[2], p[4]), -9.0, 0.6);
    // Noise: full level, no pitch of its own.
    EXPECT_NEAR(p[6].Rms(), 30 * 256, 3 * 256);
    EXPECT_LT(p[6].Magnitude(kClock / (32 * 16)), 0.2 * p[6].Rms());
    // The envelope alone: a rising saw of 32 steps at clock / (16 x period) each.
    EXPECT_NEAR(p[8].Frequency(), kClock / (16 * 56) / 32, 1.0);
    for (int pause : {1, 3, 5, 7}) EXPECT_EQ(p[pause].Peak(), 0) << pause;
}

TEST(ExpansionTones, NsfWithEveryChipSoundsEachAtItsPitch) {
    const std::string wav = testing::TempDir() + "all_chips.wav";
    const RunResult r = RunQuilRun("--song 1 --frames 90 --wav '" + wav + "' '" +
                                   TestRomPath("nsf_all_chips.nsf") + "'");
    ASSERT_EQ(r.exitCode, 0) << r.output;
    const std::vector<int16_t> samples = ReadWavSamples(wav);
    ASSERT_GT(samples.size(), 80u * kSamplesPerFrame);
    Tone all;
    all.samples.assign(samples.begin() + 10 * kSamplesPerFrame, samples.end());
    const double floor = all.Magnitude(1000.0);
    const struct {
        const char* chip;
        double hz;
    } notes[] = {
        {"VRC6", kClock / (16 * 373)}, {"VRC7", 290 * (3579545.0 / 72) * 8 / 262144},
        {"MMC5", kClock / (16 * 203)}, {"N163", 5801 * kClock / (15.0 * 65536 * 16)},
        {"5B", kClock / (32 * 73)},
    };
    for (const auto& n : notes) {
        EXPECT_GT(all.Magnitude(n.hz), 1000.0) << n.chip;
        EXPECT_GT(all.Magnitude(n.hz), 20 * floor) << n.chip;
    }
    // Five chips at once stay inside the 16-bit range.
    EXPECT_LT(all.Peak(), 32767);
    EXPECT_GT(all.Min(), -32768);
}

}  // namespace
}  // namespace quil::test
