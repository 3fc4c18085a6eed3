// quil-run end to end: the program as automation uses it, through its command line.
#include <gtest/gtest.h>
#include <sys/wait.h>

#include <algorithm>
#include <array>
#include <cstdio>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "support/nestest_log.h"
#include "support/quil_run_process.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

using Result = test::RunResult;

Result RunQuil(const std::string& arguments) {
    return test::RunQuilRun(arguments);
}

std::string Quote(const std::string& path) {
    return "'" + path + "'";
}

std::string WriteTempFile(const std::string& name, const std::vector<uint8_t>& bytes) {
    const std::string path = testing::TempDir() + name;
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()),
               static_cast<std::streamsize>(bytes.size()));
    return path;
}

TEST(QuilRun, FunctionalTestImagePassesTheBinaryTests) {
    if (!test::SharedRomsPresent()) GTEST_SKIP() << "third-party test ROMs not present";
    const Result r =
        RunQuil("--raw --start-pc 0400 --peek 0200 --print-pc " +
                Quote(test::SharedRomPath("cpu/6502_functional_test/6502_functional_test.bin")));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    // $2A at $0200 is stored just before the decimal-mode test at $336D, which has no BCD to
    // work with here and traps at its first check.
    EXPECT_EQ(r.output, "peek 0200: 2A\npc: 3477\n");
}

TEST(QuilRun, TraceOfNestestMatchesTheLog) {
    if (!test::SharedRomsPresent()) GTEST_SKIP() << "third-party test ROMs not present";
    const std::string trace = testing::TempDir() + "quil_run_nestest.trace";
    const Result r =
        RunQuil("--start-pc C000 --max-instructions 5003 --peek C000:3 --trace " + Quote(trace) +
                " " + Quote(test::SharedRomPath("cpu/nestest/nestest.nes")));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output, "Loaded - [ nestest.nes ]\npeek C000: 4C F5 C5\n");

    std::ifstream in(trace);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    EXPECT_EQ(test::CompareTraces(test::ReadNestestLog(5003), lines), "");
}

TEST(QuilRun, RunsAnNromProgramFromItsResetVector) {
    const Result r =
        RunQuil("--frames 3 --peek 0200 --print-pc " + Quote(test::TestRomPath("smoke.nes")));
    EXPECT_EQ(r.exitCode, 0) << r.output;
    EXPECT_EQ(r.output.rfind("Loaded - [ smoke.nes ]\npeek 0200: 2A\npc: ", 0), 0u) << r.output;
}

TEST(QuilRun, BadArgumentsAndFilesGiveOneLineAndExitCode2) {
    std::vector<uint8_t> mapper6(16 + 0x8000, 0);
    mapper6[0] = 'N', mapper6[1] = 'E', mapper6[2] = 'S', mapper6[3] = 0x1A, mapper6[4] = 2;
    mapper6[6] = 0x60;
    const std::string unsupported = WriteTempFile("quil_run_mapper6.nes", mapper6);
    const std::string text = WriteTempFile("quil_run_text.nes", {'h', 'e', 'l', 'l', 'o'});
    const std::string big = WriteTempFile("quil_run_big.bin", std::vector<uint8_t>(0x10001));
    const std::string rom = Quote(test::TestRomPath("smoke.nes"));
    const char* const cases[] = {
        "--bogus x.nes",
        "--frames",
        "--frames ten x.nes",
        "--start-pc 12345 x.nes",
        "--peek G000 x.nes",
        "--peek 0000:0 x.nes",
        "",
        "a.nes b.nes",
        "--buttons 30:START,20:A x.nes",
        "--buttons 30:TURBO x.nes",
        "--buttons START x.nes",
        "--raw --screenshot a.png x.bin",
        "--wav",
    };
    for (const char* args : cases) {
        SCOPED_TRACE(args);
        const Result r = RunQuil(std::string(args));
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
    }
    // The cartridge loader words its own failures; the runner's begin with "quil-run: ".
    const std::pair<std::string, const char*> files[] = {
        {Quote(testing::TempDir() + "no_such_file.nes"), "Error: file missing or corrupt"},
        {Quote(unsupported), "Error: Mapper #6 unsupported"},
        {Quote(text), "Error: file missing or corrupt"},
        {Quote(testing::TempDir()), "Error: Unknown file extension"},  // a directory
        {"--raw " + Quote(big), "quil-run: "},
        {"--trace " + Quote(testing::TempDir() + "no_such_dir/t.log") + " " + rom, "quil-run: "},
        {"--wav " + Quote(testing::TempDir() + "no_such_dir/a.wav") + " " + rom, "quil-run: "},
    };
    for (const auto& [args, start] : files) {
        SCOPED_TRACE(args);
        const Result r = RunQuil(args);
        EXPECT_EQ(r.exitCode, 2);
        EXPECT_EQ(std::count(r.output.begin(), r.output.end(), '\n'), 1) << r.output;
        EXPECT_EQ(r.output.rfind(start, 0), 0u) << r.output;
    }
    // A state file is restored after the cartridge has loaded.
    const std::string state = testing::TempDir() + "no_such.qst";
    const Result r = RunQuil("--load-state " + Quote(state) + " " + rom);
    EXPECT_EQ(r.exitCode, 2);
    EXPECT_NE(r.output.find("State not found or invalid: " + state + "\n"), std::string::npos)
        << r.output;
}

}  // namespace
}  // namespace quil
