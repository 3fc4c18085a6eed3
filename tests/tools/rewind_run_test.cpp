// Rewind and run-ahead in the headless runner: going back N frames shows the frame a run N
// frames shorter ends on; running N frames ahead shows the frame a run N frames longer ends on,
// while the real frames (their sound, their memory) stay those of a plain run.
#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "runner/frame_report.h"
#include "runner/headless_run.h"
#include "support/file_capture.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

struct Outcome {
    int exitCode = -1;
    uint64_t hash = 0;
    std::vector<uint8_t> ram;
    std::string err;
};

struct Case {
    const char* rom;
    const char* buttons;  // the last change is at frame 100, where the run-ahead cases end
};

// Busy programs on several boards (CHR ROM and RAM, switched banks, IRQ counters, expansion
// sound) and one that draws the controller.
const Case kCases[] = {
    {"state_nrom.nes", ""}, {"state_unrom.nes", ""},
    {"state_mmc1.nes", ""}, {"state_mmc3.nes", ""},
    {"vrc6_state.nes", ""}, {"pad_painter.nes", "20:A+RIGHT,50:START,70:B+UP+LEFT"},
};

Outcome RunRom(const Case& c, uint32_t frames, uint32_t rewind, uint32_t ahead,
               const std::string& wav = "") {
    run::RunOptions o;
    o.file = test::TestRomPath(c.rom);
    o.frames = frames;
    o.framesGiven = true;
    o.rewindFrames = rewind;
    o.runAheadFrames = ahead;
    o.wavFile = wav;
    std::string why;
    if (*c.buttons) {
        EXPECT_TRUE(run::ParseButtonScript(c.buttons, o.buttons, why)) << why;
    }
    run::Session s(o);
    std::FILE* err = std::tmpfile();
    Outcome r;
    r.exitCode = run::Run(s, nullptr, err);
    r.err = test::Drain(err);
    r.hash = run::FrameHash(*s.console);
    r.ram.assign(s.console->ram.begin(), s.console->ram.end());
    return r;
}

std::vector<char> ReadAll(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

TEST(RewindRun, GoingBackShowsTheFrameOfAShorterRun) {
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.rom);
        const Outcome plainShort = RunRom(c, 75, 0, 0);
        const Outcome rewound = RunRom(c, 120, 45, 0);
        EXPECT_EQ(rewound.exitCode, 0) << rewound.err;
        EXPECT_EQ(rewound.err, "");
        EXPECT_EQ(rewound.hash, plainShort.hash);
        EXPECT_EQ(rewound.ram, plainShort.ram);
    }
}

TEST(RewindRun, GoesBackAsFarAsTheRunReachesAndSaysSo) {
    const Case c = kCases[1];
    const Outcome plainFirst = RunRom(c, 1, 0, 0);
    const Outcome rewound = RunRom(c, 10, 50, 0);
    EXPECT_EQ(rewound.exitCode, 0);
    EXPECT_EQ(rewound.err, "quil-run: rewound 9 of 50 frames\n");
    EXPECT_EQ(rewound.hash, plainFirst.hash);
}

TEST(RunAheadRun, ShowsTheFrameOfALongerRunAndKeepsTheRealFrames) {
    for (const Case& c : kCases) {
        for (uint32_t ahead : {1u, 2u, 4u}) {
            SCOPED_TRACE(std::string(c.rom) + " ahead " + std::to_string(ahead));
            const std::string plainWav = testing::TempDir() + "run_ahead_plain.wav";
            const std::string aheadWav = testing::TempDir() + "run_ahead_ahead.wav";
            const Outcome plain = RunRom(c, 100, 0, 0, plainWav);
            const Outcome longer = RunRom(c, 100 + ahead, 0, 0);
            const Outcome shown = RunRom(c, 100, 0, ahead, aheadWav);
            EXPECT_EQ(shown.exitCode, 0) << shown.err;
            EXPECT_EQ(shown.hash, longer.hash);
            EXPECT_EQ(shown.ram, plain.ram) << "the real frames must not change";
            EXPECT_EQ(ReadAll(aheadWav), ReadAll(plainWav)) << "sound of the real frames only";
        }
    }
}

TEST(RewindRun, RefusesWhatItCannotRewind) {
    const std::string rom = test::TestRomPath("smoke.nes");
    const char* const bad[][4] = {
        {"quil-run", "--rewind", "-1", nullptr},   {"quil-run", "--rewind", "216001", nullptr},
        {"quil-run", "--run-ahead", "5", nullptr}, {"quil-run", "--rewind", "5", "--raw"},
        {"quil-run", "--rewind", "5", "--movie"},
    };
    for (const auto& args : bad) {
        std::vector<const char*> argv;
        for (const char* a : args) {
            if (a) argv.push_back(a);
        }
        if (std::string(argv.back()) == "--movie") argv.push_back("m.qmv");
        argv.push_back(rom.c_str());
        run::RunOptions o;
        std::string error;
        SCOPED_TRACE(std::string(argv[1]) + " " + argv[2] + " " + argv[argv.size() - 2]);
        EXPECT_FALSE(run::ParseOptions(static_cast<int>(argv.size()), argv.data(), o, error));
        EXPECT_FALSE(error.empty());
    }
}

}  // namespace
}  // namespace quil
