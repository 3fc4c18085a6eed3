// The headless player: a WAV file of the chosen song, the status lines, and its refusals.
#include "nsf/nsf_headless.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "nsf/nsf_test_support.h"

namespace quil {
namespace {

namespace fs = std::filesystem;

struct HeadlessFixture : ::testing::Test {
    fs::path folder;
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "quil-nsf-XXXXXX");
        folder = mkdtemp(pattern.data());
    }
    void TearDown() override { fs::remove_all(folder); }

    fs::path Write(const std::string& name, const std::vector<uint8_t>& bytes) {
        const fs::path p = folder / name;
        std::ofstream(p, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        return p;
    }

    // Runs and returns the exit code; lines receives what was printed.
    int Run(const fs::path& nsf, int song, uint32_t frames, const fs::path& wav,
            std::vector<std::string>& lines, bool stereo = false) {
        std::FILE* out = std::tmpfile();
        const int code = RunNsfHeadless(nsf, song, frames, wav, out, stereo);
        std::rewind(out);
        char line[512];
        lines.clear();
        while (std::fgets(line, sizeof line, out)) {
            std::string l(line);
            if (!l.empty() && l.back() == '\n') l.pop_back();
            lines.push_back(l);
        }
        std::fclose(out);
        return code;
    }
};

// Song n (from 0) sounds pulse 1 at period $100 >> n, full volume, 50 % duty:
// init: ASL A; TAX; LDA #$BF; STA $4000; LDA table,X; STA $4002; LDA table+1,X; STA $4003; RTS
test::NsfBuilder ToneFile() {
    test::NsfBuilder b;
    b.totalSongs = 3;
    b.startingSong = 1;
    b.initAddress = 0x8000;
    b.playAddress = 0x8020;
    b.Code(0x8000, {0x0A, 0xAA, 0xA9, 0xBF, 0x8D, 0x00, 0x40, 0xBD, 0x30, 0x80,
                    0x8D, 0x02, 0x40, 0xBD, 0x31, 0x80, 0x8D, 0x03, 0x40, 0x60});
    b.Code(0x8020, {0x60});
    b.Code(0x8030, {0xFF, 0x00, 0x7F, 0x00, 0x3F, 0x00});
    return b;
}

double ZeroCrossingPitch(const std::vector<int16_t>& s, size_t from, size_t to) {
    int crossings = 0;
    for (size_t i = from + 1; i < to; ++i) crossings += (s[i - 1] < 0) != (s[i] < 0);
    return crossings / 2.0 / ((to - from) / 44100.0);
}

TEST_F(HeadlessFixture, WritesTheSongToAWavFile) {
    const fs::path nsf = Write("tones.nsf", ToneFile().Bytes());
    struct Case {
        int song;
        bool stereo;
        double pitch;  // 1789773 / (16 x (period + 1))
    };
    const Case cases[] = {{0, false, 1789773.0 / (16 * 256)},
                          {2, false, 1789773.0 / (16 * 128)},
                          {3, true, 1789773.0 / (16 * 64)}};
    for (const Case& k : cases) {
        SCOPED_TRACE(k.song);
        const fs::path wav = folder / "out.wav";
        std::vector<std::string> lines;
        ASSERT_EQ(Run(nsf, k.song, 120, wav, lines, k.stereo), 0);
        const std::string song = k.song == 0 ? "01" : "0" + std::to_string(k.song);
        EXPECT_EQ(lines, (std::vector<std::string>{"Loaded - [ tones.nsf ]",
                                                   "Song " + song + " of 03", "00:02"}));

        std::ifstream f(wav, std::ios::binary);
        const std::vector<uint8_t> bytes{std::istreambuf_iterator<char>(f), {}};
        const uint32_t channels = k.stereo ? 2 : 1;
        const uint32_t dataSize = 120 * 735 * 2 * channels;
        ASSERT_EQ(bytes.size(), 44 + dataSize);
        auto le32 = [&](size_t at) {
            return bytes[at] | bytes[at + 1] << 8 | bytes[at + 2] << 16 | bytes[at + 3] << 24;
        };
        EXPECT_EQ(std::string(bytes.begin(), bytes.begin() + 4), "RIFF");
        EXPECT_EQ(le32(4), 36 + dataSize);
        EXPECT_EQ(bytes[22], channels);
        EXPECT_EQ(le32(24), 44100u);
        EXPECT_EQ(le32(40), dataSize);

        // Left channel (or the only one).
        std::vector<int16_t> s;
        for (size_t at = 44; at + 1 < bytes.size(); at += 2 * channels) {
            s.push_back(static_cast<int16_t>(bytes[at] | bytes[at + 1] << 8));
        }
        EXPECT_NEAR(ZeroCrossingPitch(s, 4410, s.size()), k.pitch, k.pitch * 0.01);
    }
}

TEST_F(HeadlessFixture, Refusals) {
    auto revision2 = ToneFile();
    revision2.version = 2;
    const fs::path wrong = Write("rev2.nsf", revision2.Bytes());
    const fs::path garbage = Write("garbage.nsf", std::vector<uint8_t>(300, 0x41));
    const fs::path good = Write("good.nsf", ToneFile().Bytes());
    struct Case {
        fs::path nsf;
        int song;
        fs::path wav;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {folder / "missing.nsf", 0, "", {"Error: Failed to load NSF"}},
        {garbage, 0, "", {"Error: Failed to load NSF"}},
        {wrong,
         0,
         "",
         {"Sorry this NSF's format is not revision 1.0", "Error: Failed to load NSF"}},
        {good, 4, "", {"Loaded - [ good.nsf ]", "Error: song 4 is not in 1-3"}},
        {good, -1, "", {"Loaded - [ good.nsf ]", "Error: song -1 is not in 1-3"}},
        {good,
         1,
         folder / "no-such-folder" / "x.wav",
         {"Loaded - [ good.nsf ]",
          "Error: cannot write " + (folder / "no-such-folder" / "x.wav").string()}},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.nsf);
        std::vector<std::string> lines;
        EXPECT_EQ(Run(k.nsf, k.song, 10, k.wav, lines), 2);
        EXPECT_EQ(lines, k.lines);
    }
}

}  // namespace
}  // namespace quil
