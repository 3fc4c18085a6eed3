// Movies in quil-run: --record-movie keeps a run's scripted input, --movie plays it back.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "runner/headless_run.h"
#include "runner/run_options.h"
#include "support/cartridge_fixtures.h"
#include "support/file_capture.h"
#include "support/quil_run_process.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

namespace fs = std::filesystem;

struct Captured {
    int exitCode = -1;
    uint64_t frames = 0;
    std::string out, err;
};

using test::Drain;

Captured RunCaptured(const run::RunOptions& options) {
    Captured r;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    run::Session session(options);
    r.exitCode = run::Run(session, out, err);
    r.frames = session.outcome.frames;
    r.out = Drain(out);
    r.err = Drain(err);
    return r;
}

struct MovieRun : ::testing::Test {
    test::TempDir temp;  // one folder per test: the tests may run side by side
    fs::path dir = temp.root();
    fs::path movie = dir / "painter.qmv";

    static run::RunOptions Options(std::initializer_list<const char*> args) {
        std::vector<const char*> argv{"quil-run"};
        argv.insert(argv.end(), args);
        run::RunOptions o;
        std::string error;
        EXPECT_TRUE(run::ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error))
            << error;
        return o;
    }
};

TEST_F(MovieRun, RecordedButtonsPlayBackToTheSamePicture) {
    const std::string rom = test::TestRomPath("pad_painter.nes");
    const char* script = "10:A,20:B+UP,33:START,50:,51:RIGHT+SELECT,70:A+B+DOWN,88:LEFT";
    const Captured plain = RunCaptured(Options(
        {rom.c_str(), "--frames", "90", "--no-sound", "--frame-hash", "--buttons", script}));
    const Captured recorded =
        RunCaptured(Options({rom.c_str(), "--frames", "90", "--no-sound", "--frame-hash",
                             "--buttons", script, "--record-movie", movie.c_str()}));
    ASSERT_EQ(recorded.exitCode, 0) << recorded.err;
    EXPECT_EQ(test::FrameHashLine(recorded.out), test::FrameHashLine(plain.out))
        << "recording changes nothing";
    // The state at the end of frame 1, then one record at each of the frame ends 2 to 90.
    const uintmax_t size = fs::file_size(movie);
    EXPECT_EQ((size - 4) % 2, 0u);

    // Other live buttons: the movie's records replace them.
    const Captured played =
        RunCaptured(Options({rom.c_str(), "--frames", "90", "--no-sound", "--frame-hash",
                             "--buttons", "1:A+B+START", "--movie", movie.c_str()}));
    ASSERT_EQ(played.exitCode, 0) << played.err;
    ASSERT_FALSE(test::FrameHashLine(played.out).empty());
    EXPECT_EQ(test::FrameHashLine(played.out), test::FrameHashLine(recorded.out));

    // Without --frames the run lasts until the movie has been used up: the last record drives
    // frame 91, and the end of the file is found at its end.
    const Captured whole =
        RunCaptured(Options({rom.c_str(), "--no-sound", "--frame-hash", "--movie", movie.c_str()}));
    ASSERT_EQ(whole.exitCode, 0) << whole.err;
    EXPECT_EQ(whole.frames, 91u);
    EXPECT_NE(whole.out.find("Movie finished\n"), std::string::npos) << whole.out;
}

TEST_F(MovieRun, MoviesThatCannotBeUsedExitWith2) {
    const std::string rom = test::TestRomPath("pad_painter.nes");
    {
        std::ofstream(movie, std::ios::binary) << "VMTxQSZ";
        const Captured r = RunCaptured(Options({rom.c_str(), "--movie", movie.c_str()}));
        EXPECT_EQ(r.exitCode, run::kExitError);
        EXPECT_NE(r.err.find("Invalid movie format"), std::string::npos) << r.err;
        EXPECT_EQ(r.frames, 1u);
    }
    const std::string missing = (dir / "missing.qmv").string();
    const Captured r = RunCaptured(Options({rom.c_str(), "--movie", missing.c_str()}));
    EXPECT_EQ(r.exitCode, run::kExitError);
    EXPECT_NE(r.err.find("cannot read"), std::string::npos) << r.err;
    const std::string unwritable = (dir / "no" / "folder.qmv").string();
    const Captured w = RunCaptured(Options({rom.c_str(), "--record-movie", unwritable.c_str()}));
    EXPECT_EQ(w.exitCode, run::kExitError);
    EXPECT_NE(w.err.find("cannot write"), std::string::npos) << w.err;
}

TEST(MovieRunOptions, OneMovieAtATimeAndOnlyForCartridges) {
    struct Case {
        std::vector<const char*> args;
        const char* error;
    };
    const Case cases[] = {
        {{"quil-run", "g.nes", "--movie", "a.qmv", "--record-movie", "b.qmv"},
         "--movie and --record-movie cannot be combined"},
        {{"quil-run", "--raw", "g.bin", "--movie", "a.qmv"},
         "--movie needs a cartridge, not a --raw image"},
        {{"quil-run", "--raw", "g.bin", "--record-movie", "a.qmv"},
         "--record-movie needs a cartridge, not a --raw image"},
        {{"quil-run", "g.nes", "--movie"}, "--movie needs a value"},
    };
    for (const Case& k : cases) {
        run::RunOptions o;
        std::string error;
        EXPECT_FALSE(run::ParseOptions(static_cast<int>(k.args.size()), k.args.data(), o, error));
        EXPECT_EQ(error, k.error);
    }
}

}  // namespace
}  // namespace quil
