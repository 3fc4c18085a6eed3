// The third-party VRC6 volume tests (apu/expansion/db_vrc6a.nes and db_vrc6b.nes): after a DMC
// buzz and a pause meant for swapping cartridges, each plays a full-volume square on the console's
// pulse channel and then one on VRC6 pulse 1, over and over.
//
// Their headers say mapper 24 and 26 in the newer header format (byte 7 = $18), which our loader
// reads, as it reads every header with bits 1-3 of byte 7 set, by byte 6 alone: mappers 8 and 10.
// As files they therefore run without VRC6 sound. With byte 7 given as an older-format header
// ($10) they run on the VRC6 boards, and the two squares must come out at the same level.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/power_up.h"
#include "support/sample_capture.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

constexpr double kNtscClock = 1789772.8;
constexpr int kFrames = 680;  // past the first VRC6 square

using test::Capture;

struct Frame {
    std::vector<int16_t> samples;
    bool vrc6On = false;  // VRC6 pulse 1 enabled by the program during this frame
    int Peak() const {
        int peak = 0;
        for (int16_t s : samples) peak = std::max(peak, std::abs(int{s}));
        return peak;
    }
};

struct Playback {
    uint32_t mapper = 0;
    std::vector<Frame> frames;
};

Playback PlayShared(const std::string& name, int byte7) {
    Playback run;
    std::ifstream in(test::SharedRomPath("apu/expansion/" + name), std::ios::binary);
    std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)),
                               std::istreambuf_iterator<char>());
    if (image.size() < 16) return run;
    if (byte7 >= 0) image[7] = static_cast<uint8_t>(byte7);
    auto c = std::make_unique<Console>();
    if (LoadCartridgeFromMemory(*c, image) != LoadResult::kLoaded) return run;
    run.mapper = c->cart.mapper();
    PowerUp(*c, kPowerUp);
    FrameLoop loop;
    PrepareFrameLoop(*c, loop);
    loop.sound = true;
    Capture capture;
    loop.audio = {Capture::Queue, &capture};
    for (int f = 0; f < kFrames; ++f) {
        capture.samples.clear();
        RunFrame(*c, loop);
        run.frames.push_back({capture.samples, (c->apu.vrc6.pulse[0].registers & 0x800000) != 0});
    }
    return run;
}

// Samples of the frames inside runs of square-wave frames (peak 15 x 256), without the first and
// last frame of each run; vrc6 selects the frames with VRC6 pulse 1 on or off.
std::vector<int16_t> SquareFrames(const Playback& run, bool vrc6) {
    std::vector<int16_t> out;
    auto square = [&](size_t f) {
        return run.frames[f].Peak() == 15 * 256 && run.frames[f].vrc6On == vrc6;
    };
    for (size_t f = 1; f + 1 < run.frames.size(); ++f) {
        if (square(f - 1) && square(f) && square(f + 1)) {
            out.insert(out.end(), run.frames[f].samples.begin(), run.frames[f].samples.end());
        }
    }
    return out;
}

double Rms(const std::vector<int16_t>& s) {
    double sum = 0;
    for (int16_t v : s) sum += double(v) * v;
    return std::sqrt(sum / s.size());
}

double Frequency(const std::vector<int16_t>& s) {
    int first = -1, last = -1, crossings = 0;
    for (size_t i = 1; i < s.size(); ++i) {
        if (s[i - 1] < 0 && s[i] >= 0) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++crossings;
        }
    }
    return crossings < 2 ? 0 : (crossings - 1) * 44100.0 / (last - first);
}

TEST(Vrc6SharedRoms, VrcSquareMatchesTheConsoleSquare) {
    if (!test::SharedRomsPresent()) GTEST_SKIP() << "third-party test ROMs not present";
    for (const char* name : {"db_vrc6a.nes", "db_vrc6b.nes"}) {
        SCOPED_TRACE(name);
        const Playback run = PlayShared(name, 0x10);
        ASSERT_EQ(run.frames.size(), size_t{kFrames});
        EXPECT_EQ(run.mapper, std::string(name) == "db_vrc6a.nes" ? 24u : 26u);
        const std::vector<int16_t> apu = SquareFrames(run, false);
        const std::vector<int16_t> vrc6 = SquareFrames(run, true);
        ASSERT_GT(apu.size(), 44100u);  // two seconds of each
        ASSERT_GT(vrc6.size(), 44100u);
        // The same level: 0 dB apart, both a full-volume 50 % square at 440 Hz.
        EXPECT_NEAR(Rms(apu), 15 * 256, 1.0);
        EXPECT_NEAR(20 * std::log10(Rms(vrc6) / Rms(apu)), 0.0, 0.05);
        EXPECT_NEAR(Frequency(apu), kNtscClock / (16 * 254), 1.0);
        EXPECT_NEAR(Frequency(vrc6), kNtscClock / (16 * 254), 1.0);
    }
}

// The files carry NES 2.0 headers (byte 7 = $18): read as NES 2.0 they are the VRC6 boards
// they were made for, and play exactly as with a plain iNES header for those boards.
TEST(Vrc6SharedRoms, AsFilesTheyRunAsVrc6) {
    if (!test::SharedRomsPresent()) GTEST_SKIP() << "third-party test ROMs not present";
    const Playback asFile = PlayShared("db_vrc6a.nes", -1);
    ASSERT_EQ(asFile.mapper, 24u);
    ASSERT_EQ(asFile.frames.size(), size_t{kFrames});
    const Playback onVrc6 = PlayShared("db_vrc6a.nes", 0x10);
    ASSERT_EQ(onVrc6.frames.size(), size_t{kFrames});
    int vrc6Frames = 0;
    for (size_t f = 0; f < onVrc6.frames.size(); ++f) {
        if (onVrc6.frames[f].vrc6On) ++vrc6Frames;
        EXPECT_EQ(asFile.frames[f].vrc6On, onVrc6.frames[f].vrc6On) << "frame " << f;
        EXPECT_EQ(asFile.frames[f].Peak(), onVrc6.frames[f].Peak()) << "frame " << f;
    }
    EXPECT_GT(vrc6Frames, 100);
}

}  // namespace
}  // namespace quil
