// One headless run: load FILE, execute, report. quil-run is this plus its command line; the
// integration tests call it in-process and then look at the console it leaves behind.
//
// A cartridge runs through the same frame loop as the emulation thread (CPU slices, the
// board's scanline hook, sound blocks, rendering, the picture unit's line counter), on the
// calling thread and without pacing. Between frames the run does what the emulation thread's
// frame end does for a user: controller input (here a button script), then the run's own
// checks (a test ROM's status, the frame limit). A raw memory image runs instruction by
// instruction on a flat address space until a JMP * trap or a limit.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <vector>

#include "cheats/cheat_list.h"
#include "core/console.h"
#include "core/frame_loop.h"
#include "input/movie.h"
#include "runner/netplay_run.h"
#include "runner/run_options.h"
#include "runner/test_status.h"

namespace quil::run {

inline constexpr int kExitOk = 0;          // the run ended; with --blargg: the test passed
inline constexpr int kExitTestFailed = 1;  // --blargg: the test ROM reported a failure
inline constexpr int kExitError = 2;       // FILE, a state file or an output file failed
inline constexpr int kExitNoResult = 3;    // --blargg: no protocol gave a result

struct RunOutcome {
    int exitCode = kExitOk;
    uint64_t frames = 0;        // frames completed
    uint64_t instructions = 0;  // counted when stepping (raw images, traces, limits)
    uint32_t resets = 0;        // resets pressed at a test ROM's request
    std::optional<TestResult> result;
    uint64_t audioBytes = 0;  // sound bytes produced (mono 16-bit)
    double seconds = 0;       // wall time of the frames
};

struct Session {
    explicit Session(RunOptions runOptions);

    RunOptions options;
    std::unique_ptr<Console> console = std::make_unique<Console>();
    std::vector<uint8_t> flat;  // a raw image's memory
    FrameLoop loop;
    CheatList cheats;                     // --cheat codes
    std::unique_ptr<Movie> movie;         // --movie or --record-movie
    std::unique_ptr<NetplayRun> netplay;  // --netplay
    RunOutcome outcome;
};

// Loads, runs and reports as quil-run does. Reports and the loader's messages go to out,
// failures of the run itself to err; either may be null. Returns the exit code, also kept in
// session.outcome.
int Run(Session& session, std::FILE* out, std::FILE* err);
int Run(const RunOptions& options, std::FILE* out, std::FILE* err);

}  // namespace quil::run
