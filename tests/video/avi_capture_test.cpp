// AVI capture of movie playback, checked the way a user would: the files quil-run writes are
// read back with FFmpeg's own ffprobe and ffmpeg programs.
#include "video/avi_capture.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "runner/frame_report.h"
#include "runner/headless_run.h"
#include "runner/run_options.h"
#include "support/cartridge_fixtures.h"
#include "support/file_capture.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

namespace fs = std::filesystem;

// Everything a shell command prints on its standard output.
std::string Output(const std::string& command) {
    std::string text;
    std::FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return text;
    char buffer[65536];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
    pclose(pipe);
    return text;
}

bool HaveFfmpeg() {
    return std::system("ffprobe -version >/dev/null 2>&1") == 0 &&
           std::system("ffmpeg -version >/dev/null 2>&1") == 0;
}

// One stream's ffprobe fields ("codec_name" -> "rawvideo", ...); empty when there is none.
std::map<std::string, std::string> Probe(const fs::path& file, const char* stream) {
    const std::string text =
        Output(std::string("ffprobe -v error -select_streams ") + stream +
               " -show_entries stream=codec_name,width,height,r_frame_rate,nb_frames,sample_rate,"
               "channels,duration -of default=noprint_wrappers=1 '" +
               file.string() + "'");
    std::map<std::string, std::string> fields;
    size_t at = 0;
    while (at < text.size()) {
        const size_t end = text.find('\n', at);
        const std::string line = text.substr(at, end - at);
        const size_t eq = line.find('=');
        if (eq != std::string::npos) fields[line.substr(0, eq)] = line.substr(eq + 1);
        if (end == std::string::npos) break;
        at = end + 1;
    }
    return fields;
}

long Number(const std::map<std::string, std::string>& fields, const char* name) {
    const auto it = fields.find(name);
    return it == fields.end() ? -1 : std::atol(it->second.c_str());
}

// Every frame of the file's video decoded to top-down 24-bit RGB, one after the other.
std::string DecodedFrames(const fs::path& file) {
    return Output("ffmpeg -v error -i '" + file.string() + "' -f rawvideo -pix_fmt rgb24 -");
}

struct RunResult {
    int exitCode = -1;
    std::string err;
    RgbPicture last;  // the last frame's visible picture
};

RunResult RunQuil(std::vector<std::string> args) {
    std::vector<const char*> argv{"quil-run"};
    for (const std::string& a : args) argv.push_back(a.c_str());
    run::RunOptions o;
    std::string error;
    RunResult r;
    if (!run::ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error)) {
        r.err = error;
        return r;
    }
    std::FILE* err = std::tmpfile();
    run::Session session(o);
    r.exitCode = run::Run(session, nullptr, err);
    r.err = test::Drain(err);
    r.last = run::VisiblePicture(*session.console);
    return r;
}

struct AviRun : ::testing::Test {
    void SetUp() override {
        if (!HaveFfmpeg()) GTEST_SKIP() << "ffprobe and ffmpeg are needed";
    }
    test::TempDir temp;
    fs::path dir = temp.root();

    // Records a movie of pad_painter (frames given, buttons pressed) on the ROM at rom.
    fs::path Record(const std::string& rom, int frames) {
        const fs::path movie = dir / "run.qmv";
        const RunResult r = RunQuil({rom, "--frames", std::to_string(frames), "--buttons",
                                     "5:A,9:RIGHT+DOWN,20:B+UP,33:START,40:,41:LEFT",
                                     "--record-movie", movie.string()});
        EXPECT_EQ(r.exitCode, 0) << r.err;
        return movie;
    }
};

TEST_F(AviRun, PlaybackIsWrittenAtHalfTheFrameRateWithItsSound) {
    const std::string rom = test::TestRomPath("pad_painter.nes");
    // 100 frames: the state at the end of frame 1, then 99 records; the playback lasts 101
    // frames (the end of the file is noticed at the end of frame 101), frames 1, 3, ... 101
    // are written.
    const fs::path movie = Record(rom, 100);
    struct Case {
        const char* codec;  // empty: the default
        const char* codecName;
        bool exact;
    };
    const Case cases[] = {
        {"", "rawvideo", true},    {"ffv1", "ffv1", true},    {"huffyuv", "huffyuv", true},
        {"mjpeg", "mjpeg", false}, {"mpeg4", "mpeg4", false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.codecName);
        const fs::path avi = dir / (std::string(k.codecName) + ".avi");
        std::vector<std::string> args{rom, "--movie", movie.string(), "--avi", avi.string()};
        if (*k.codec) args.insert(args.end(), {"--avi-codec", k.codec});
        const RunResult r = RunQuil(args);
        ASSERT_EQ(r.exitCode, 0) << r.err;

        const auto video = Probe(avi, "v");
        EXPECT_EQ(video.at("codec_name"), k.codecName);
        EXPECT_EQ(Number(video, "width"), 256);
        EXPECT_EQ(Number(video, "height"), 224);
        EXPECT_EQ(video.at("r_frame_rate"), "30/1");
        EXPECT_EQ(Number(video, "nb_frames"), 51);
        const auto audio = Probe(avi, "a");
        EXPECT_EQ(audio.at("codec_name"), "pcm_s16le");
        EXPECT_EQ(Number(audio, "sample_rate"), 44100);
        EXPECT_EQ(Number(audio, "channels"), 1);
        // The sound lasts as long as the picture, within one frame.
        const double videoSeconds = 51.0 / 30;
        const double audioSeconds = Number(audio, "nb_frames") / 44100.0;
        EXPECT_NEAR(audioSeconds, videoSeconds, 1.0 / 30);

        // The last written frame (frame 101) is the picture the run ended with.
        const std::string frames = DecodedFrames(avi);
        const size_t frameBytes = 256 * 224 * 3;
        ASSERT_EQ(frames.size(), 51 * frameBytes);
        const std::string last = frames.substr(50 * frameBytes);
        const std::string shown(r.last.pixels.begin(), r.last.pixels.end());
        if (k.exact) {
            EXPECT_TRUE(last == shown) << "the decoded frame differs from the picture";
        } else {
            long error = 0;
            for (size_t i = 0; i < frameBytes; ++i) {
                error += std::abs(static_cast<uint8_t>(last[i]) - static_cast<uint8_t>(shown[i]));
            }
            EXPECT_LT(error / static_cast<double>(frameBytes), 12.0) << "too far from the picture";
        }
    }
}

TEST_F(AviRun, WithoutSoundOnlyThePictureIsWritten) {
    const std::string rom = test::TestRomPath("pad_painter.nes");
    const fs::path movie = Record(rom, 40);
    const fs::path avi = dir / "silent.avi";
    const RunResult r =
        RunQuil({rom, "--no-sound", "--movie", movie.string(), "--avi", avi.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(Number(Probe(avi, "v"), "nb_frames"), 21);
    EXPECT_LE(Number(Probe(avi, "a"), "nb_frames"), 0);
}

TEST_F(AviRun, PalGamesGiveTwentyFiveFramesPerEmulatedSecond) {
    // A "(E)" tag in the name runs the cartridge as PAL: 50 frames a second.
    const fs::path rom = dir / "pad_painter (E).nes";
    fs::copy_file(test::TestRomPath("pad_painter.nes"), rom);
    const fs::path movie = Record(rom.string(), 100);
    const fs::path avi = dir / "pal.avi";
    const RunResult r = RunQuil({rom.string(), "--movie", movie.string(), "--avi", avi.string()});
    ASSERT_EQ(r.exitCode, 0) << r.err;
    const auto video = Probe(avi, "v");
    EXPECT_EQ(video.at("r_frame_rate"), "30/1");
    EXPECT_EQ(Number(video, "nb_frames"), 51);
    // Two seconds of PAL sound (101 frames of 882 samples, the first one partly).
    EXPECT_NEAR(Number(Probe(avi, "a"), "nb_frames") / 44100.0, 101 / 50.0, 1.0 / 25);
}

TEST_F(AviRun, CapturesThatCannotBeMadeFailTheRun) {
    const std::string rom = test::TestRomPath("pad_painter.nes");
    const fs::path movie = Record(rom, 10);
    struct Case {
        std::vector<std::string> args;
        const char* error;
    };
    const Case cases[] = {
        {{rom, "--movie", movie.string(), "--avi", (dir / "no" / "such.avi").string()},
         "cannot write"},
        {{rom, "--movie", movie.string(), "--avi", (dir / "x.avi").string(), "--avi-codec",
          "pcm_s16le"},
         "video encoder not available for AVI: pcm_s16le"},
        {{rom, "--movie", movie.string(), "--avi", (dir / "y.avi").string(), "--avi-codec",
          "nonsense"},
         "video encoder not available for AVI: nonsense"},
        // A full disk: the first failed write ends the capture, the run reports it.
        {{rom, "--movie", movie.string(), "--avi", "/dev/full"}, "cannot write /dev/full"},
        {{rom, "--avi", (dir / "z.avi").string()}, "--avi needs --movie"},
        // A name is a file name, never one of FFmpeg's protocols.
        {{rom, "--movie", movie.string(), "--avi", "tcp://127.0.0.1:9/x.avi"},
         "cannot write tcp://127.0.0.1:9/x.avi"},
        {{rom, "--movie", movie.string(), "--avi-codec", "ffv1"}, "--avi-codec needs --avi"},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.error);
        const RunResult r = RunQuil(k.args);
        EXPECT_NE(r.exitCode, 0);
        EXPECT_NE(r.err.find(k.error), std::string::npos) << r.err;
    }
}

// The capture itself: a capture closed and a new one opened start again at frame 0, and a
// stereo capture counts its sound in sample frames.
TEST_F(AviRun, EachCaptureStartsAtFrameZero) {
    std::vector<uint32_t> picture(256 * 224);
    std::vector<int16_t> sound(735 * 2, 1000);
    const auto bytes = reinterpret_cast<const uint8_t*>(sound.data());
    for (int take = 0; take < 2; ++take) {
        const fs::path avi = dir / ("take" + std::to_string(take) + ".avi");
        AviCapturePtr capture = OpenAviCapture(avi.string(), 2);
        ASSERT_TRUE(capture);
        ASSERT_TRUE(ChooseCompression(*capture, AviCompression{"ffv1", 75}));
        const int frames = take == 0 ? 20 : 6;
        for (int f = 0; f < frames; ++f) {
            for (uint32_t& p : picture) p = 0x102030u * static_cast<uint32_t>(f + 1);
            WriteAudioBlock(*capture, bytes, static_cast<uint32_t>(sound.size() * 2));
            WriteVideoFrame(*capture, picture.data(), 256 * 4);
        }
        EXPECT_FALSE(ChooseCompression(*capture, AviCompression{})) << "writing has begun";
        ASSERT_TRUE(CloseAviCapture(std::move(capture)));
        const auto video = Probe(avi, "v");
        EXPECT_EQ(Number(video, "nb_frames"), frames / 2);
        const auto audio = Probe(avi, "a");
        EXPECT_EQ(Number(audio, "channels"), 2);
        EXPECT_NEAR(Number(audio, "nb_frames") / 44100.0, frames / 60.0, 1.0 / 30);
        // The first written frame is the first one given.
        const std::string decoded = DecodedFrames(avi);
        ASSERT_GE(decoded.size(), 3u);
        EXPECT_EQ(static_cast<uint8_t>(decoded[0]), 0x10);
        EXPECT_EQ(static_cast<uint8_t>(decoded[1]), 0x20);
        EXPECT_EQ(static_cast<uint8_t>(decoded[2]), 0x30);
    }
}

TEST(AviEncoders, UncompressedAndTheLosslessOnesAreOffered) {
    const std::vector<AviEncoder> list = AviEncoders();
    ASSERT_FALSE(list.empty());
    EXPECT_EQ(list[0].name, "rawvideo");
    bool ffv1 = false;
    for (const AviEncoder& e : list) {
        EXPECT_FALSE(e.longName.empty()) << e.name;
        if (e.name == "ffv1") ffv1 = e.lossless && !e.hasQuality;
    }
    EXPECT_TRUE(ffv1);
}

}  // namespace
}  // namespace quil
