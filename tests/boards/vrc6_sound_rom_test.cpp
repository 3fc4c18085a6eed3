// The VRC6 sound as a player hears it: our tone program (mapper 24) plays the console's pulse
// channel, then each VRC6 channel, through the frame loop with sound on; the bytes the loop hands
// to its audio sink (what the output stream and a WAV capture receive) are measured per phase.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/power_up.h"
#include "support/sample_capture.h"
#include "support/test_consoles.h"
#include "support/tone_measure.h"

namespace quil {
namespace {

constexpr double kNtscClock = 1789772.8;

using test::Capture;

// One channel (mono, or one side of stereo) of the frames played in one phase of the program.
using Phase = test::Tone;

// Runs the tone program and returns, per phase, the samples of the frames wholly inside it
// (side 0 = mono or left, 1 = right).
std::map<int, Phase> PlayTones(bool stereo, int side) {
    auto c = std::make_unique<Console>();
    EXPECT_EQ(LoadCartridgeImage(*c, test::TestRomPath("vrc6_tones.nes"), false),
              LoadResult::kLoaded);
    std::map<int, Phase> phases;
    if (!c->cart.loaded()) return phases;
    PowerUp(*c, kPowerUp);
    FrameLoop loop;
    PrepareFrameLoop(*c, loop);
    EXPECT_EQ(loop.expansion, kExpansionVrc6);
    loop.sound = true;
    loop.stereo = stereo;
    Capture capture;
    loop.audio = {Capture::Queue, &capture};
    std::vector<std::pair<int, std::vector<int16_t>>> frames;
    for (int f = 0; f < 340; ++f) {
        capture.samples.clear();
        RunFrame(*c, loop);
        // The phase changes at the vertical blank, before the frame's first sound block.
        std::vector<int16_t> side_samples;
        const int stride = stereo ? 2 : 1;
        for (size_t i = side; i < capture.samples.size(); i += stride) {
            side_samples.push_back(capture.samples[i]);
        }
        frames.emplace_back(c->ram[0x10], std::move(side_samples));
    }
    for (size_t f = 1; f + 1 < frames.size(); ++f) {
        const int phase = frames[f].first;
        if (frames[f - 1].first != phase || frames[f + 1].first != phase) continue;
        auto& out = phases[phase].samples;
        out.insert(out.end(), frames[f].second.begin(), frames[f].second.end());
    }
    return phases;
}

TEST(Vrc6SoundRom, SquaresPlayAtTheConsolePulseLevel) {
    std::map<int, Phase> p = PlayTones(false, 0);
    ASSERT_EQ(p.size(), 8u);
    const Phase& apu = p[0];
    const Phase& pulse1 = p[2];
    const Phase& pulse2 = p[4];
    const Phase& saw = p[6];
    // Full volume (15) pulses of both kinds reach 15 x 256 either side of zero.
    EXPECT_EQ(apu.Peak(), 15 * 256);
    EXPECT_EQ(pulse1.Max(), 15 * 256);
    EXPECT_EQ(pulse1.Min(), -15 * 256);
    EXPECT_EQ(pulse2.Max(), 15 * 256);
    EXPECT_EQ(pulse2.Min(), -15 * 256);
    // Equal loudness for the same 50 % square: 0 dB between the VRC6 and the console's pulse.
    EXPECT_NEAR(20 * std::log10(pulse1.Rms() / apu.Rms()), 0.0, 0.05);
    // Pitch: clock / (16 (period + 1)) for both kinds of pulse.
    EXPECT_NEAR(apu.Frequency(), kNtscClock / (16 * 254), 1.0);
    EXPECT_NEAR(pulse1.Frequency(), kNtscClock / (16 * 254), 1.0);
    EXPECT_NEAR(pulse2.Frequency(), kNtscClock / (16 * 508), 1.0);
    // Duty 3: 8 of 32 steps high.
    const auto high = std::count_if(pulse2.samples.begin(), pulse2.samples.end(),
                                    [](int16_t s) { return s > 0; });
    EXPECT_NEAR(double(high) / pulse2.samples.size(), 0.25, 0.01);
    // Sawtooth rate 20: seven steps from 0 up to (120 >> 3) = 15, each 2 x 255 CPU cycles.
    EXPECT_EQ(saw.Min(), 0);
    EXPECT_EQ(saw.Max(), 15 * 256);
    EXPECT_NEAR(saw.Frequency(), kNtscClock / (7 * 2 * 255), 3.0);
    // Every pause is silent.
    for (int pause : {1, 3, 5, 7}) EXPECT_EQ(p[pause].Peak(), 0) << pause;
}

TEST(Vrc6SoundRom, StereoPutsTheVrc6OnBothSides) {
    std::map<int, Phase> left = PlayTones(true, 0);
    std::map<int, Phase> right = PlayTones(true, 1);
    ASSERT_EQ(left.size(), 8u);
    ASSERT_EQ(right.size(), 8u);
    EXPECT_EQ(left[0].Peak(), 15 * 256);  // the console's pulse 1 is left only
    EXPECT_EQ(right[0].Peak(), 0);
    for (int phase : {2, 4, 6}) {
        EXPECT_EQ(left[phase].samples, right[phase].samples) << phase;
        EXPECT_EQ(left[phase].Peak(), 15 * 256) << phase;
    }
}

}  // namespace
}  // namespace quil
