// The third-party NSFs of the expansion-audio collection, played through the player. Each
// sounds a short DMC buzz, then a 440 Hz square on the APU from 1.2 s to 3.2 s, then the same
// note on a second voice from 4.2 s to 6.2 s (db_apu: the APU triangle; db_vrc6: the VRC6
// square), with silence between. Their play routine never returns: it times the notes with
// delay loops, so these also show that a routine running across frames keeps its timing.
#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <vector>

#include "core/frame_loop.h"
#include "nsf/nsf_headless.h"
#include "nsf/nsf_player.h"
#include "support/cartridge_fixtures.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

constexpr double kRate = 44100;
// Period $0FD on the APU square and the VRC6 square, $07E on the triangle: 440.4 Hz.
constexpr double kNote = 1789773.0 / (16 * 254);

struct Measure {
    double rms = 0;
    double frequency = 0;
};

// Level and pitch (by zero crossings) of the samples between two times.
Measure Analyse(const std::vector<int16_t>& s, double from, double to) {
    const size_t a = static_cast<size_t>(from * kRate), b = static_cast<size_t>(to * kRate);
    EXPECT_LE(b, s.size());
    if (b > s.size()) return {};
    double sum = 0;
    int crossings = 0;
    for (size_t i = a; i < b; ++i) {
        sum += double(s[i]) * s[i];
        if (i > a && (s[i - 1] < 0) != (s[i] < 0)) ++crossings;
    }
    return {std::sqrt(sum / double(b - a)), crossings / 2.0 / (to - from)};
}

void Collect(void* context, const uint8_t* bytes, uint32_t count) {
    auto* out = static_cast<std::vector<int16_t>*>(context);
    const auto* s = reinterpret_cast<const int16_t*>(bytes);
    out->insert(out->end(), s, s + count / 2);
}

std::string SharedNsf(const char* name) {
    return test::SharedRomPath(std::string("apu/expansion/") + name);
}

// Plays seconds of the file; with the VRC6 muted in the mixer when asked.
std::vector<int16_t> Play(const char* name, double seconds, bool muteVrc6 = false) {
    auto c = std::make_unique<Console>();
    NsfPlayer p;
    EXPECT_TRUE(LoadNsf(*c, p, SharedNsf(name)));
    if (muteVrc6) c->apu.volumes[5] = 0;
    std::vector<int16_t> samples;
    auto loop = std::make_unique<FrameLoop>();
    loop->sound = true;
    loop->audio = {Collect, &samples};
    for (int f = 0; f < seconds * 60; ++f) NsfPlayFrame(*c, p, *loop);
    return samples;
}

void ExpectNoteThenSilenceThenNote(const std::vector<int16_t>& s) {
    const Measure first = Analyse(s, 1.4, 3.0);
    const Measure gap = Analyse(s, 3.4, 4.0);
    const Measure second = Analyse(s, 4.4, 6.0);
    EXPECT_GT(first.rms, 1000);
    EXPECT_NEAR(first.frequency, kNote, 1.0);
    EXPECT_LT(gap.rms, 1);
    EXPECT_GT(second.rms, 1000);
    EXPECT_NEAR(second.frequency, kNote, 1.0);
}

TEST(NsfShared, ApuSquareThenTriangle) {
    if (!test::SharedRomsPresent()) GTEST_SKIP() << "third-party test ROMs not present";
    const auto s = Play("db_apu.nsf", 6.5);
    ExpectNoteThenSilenceThenNote(s);
    // The triangle is the softer of the two at full volume.
    EXPECT_LT(Analyse(s, 4.4, 6.0).rms, Analyse(s, 1.4, 3.0).rms);
}

TEST(NsfShared, ApuSquareThenVrc6SquareThroughTheHeadlessRunner) {
    if (!test::SharedRomsPresent()) GTEST_SKIP() << "third-party test ROMs not present";
    const test::TempDir dir;
    const auto wav = dir.root() / "vrc6.wav";
    std::FILE* out = std::tmpfile();
    ASSERT_EQ(RunNsfHeadless(SharedNsf("db_vrc6.nsf"), 1, 6 * 60 + 30, wav, out), 0);
    std::rewind(out);
    char line[256];
    ASSERT_TRUE(std::fgets(line, sizeof line, out));
    EXPECT_STREQ(line, "Loaded - [ db_vrc6.nsf ]\n");
    std::fclose(out);

    std::ifstream f(wav, std::ios::binary);
    const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), {}};
    std::filesystem::remove(wav);
    ASSERT_EQ(bytes.size(), 44u + 390 * 735 * 2);
    std::vector<int16_t> s((bytes.size() - 44) / 2);
    std::memcpy(s.data(), bytes.data() + 44, s.size() * 2);
    ExpectNoteThenSilenceThenNote(s);

    // The second note is the VRC6's: muted in the mixer it is gone, the first stays.
    const auto muted = Play("db_vrc6.nsf", 6.5, true);
    EXPECT_NEAR(Analyse(muted, 1.4, 3.0).frequency, kNote, 1.0);
    EXPECT_LT(Analyse(muted, 4.4, 6.0).rms, 1);
}

}  // namespace
}  // namespace quil
