// The headless runner in-process: what each quil-run option leaves behind, read the way
// automation reads it (printed lines, files, exit codes).
#include "runner/headless_run.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "runner/frame_report.h"
#include "sound/audio_test_support.h"
#include "support/file_capture.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

struct Captured {
    int exitCode = -1;
    std::string out, err;
    std::unique_ptr<run::Session> session;
};

using test::Drain;

Captured RunCaptured(const run::RunOptions& options) {
    Captured r;
    std::FILE* out = std::tmpfile();
    std::FILE* err = std::tmpfile();
    r.session = std::make_unique<run::Session>(options);
    r.exitCode = run::Run(*r.session, out, err);
    r.out = Drain(out);
    r.err = Drain(err);
    return r;
}

run::RunOptions Options(const char* rom, uint32_t frames) {
    run::RunOptions o;
    o.file = test::TestRomPath(rom);
    o.frames = frames;
    o.framesGiven = true;
    o.noSound = true;
    return o;
}

TEST(ButtonScript, ParsesEntriesAndHoldsEachUntilTheNext) {
    std::vector<run::ButtonEntry> script;
    std::string error;
    ASSERT_TRUE(run::ParseButtonScript("30:START,32:,90:A+right", script, error)) << error;
    const std::pair<uint64_t, uint8_t> held[] = {{1, 0x00},  {29, 0x00}, {30, 0x08}, {31, 0x08},
                                                 {32, 0x00}, {89, 0x00}, {90, 0x81}, {5000, 0x81}};
    for (const auto& [frame, buttons] : held) {
        EXPECT_EQ(run::ButtonsAfterFrame(script, frame), buttons) << "frame " << frame;
    }
    ASSERT_TRUE(run::ParseButtonScript("0:A+B+SELECT+START+UP+DOWN+LEFT+RIGHT", script, error));
    EXPECT_EQ(run::ButtonsAfterFrame(script, 0), 0xFF);

    for (const char* bad : {"", "30", "x:A", ":A", "30:TURBO", "30:A+", "30:A,30:B", "30:A,20:B",
                            "30:A,", "-1:A", "30:A++B"}) {
        EXPECT_FALSE(run::ParseButtonScript(bad, script, error)) << bad;
    }
}

TEST(HeadlessRun, StatusBlockResetsWhenAskedThenReportsPassOrFailure) {
    run::RunOptions o = Options("status_protocol.nes", 600);
    o.blargg = true;
    Captured pass = RunCaptured(o);
    EXPECT_EQ(pass.exitCode, run::kExitOk) << pass.out << pass.err;
    EXPECT_EQ(pass.out, "Loaded - [ status_protocol.nes ]\nresult: passed\n");
    EXPECT_EQ(pass.session->outcome.resets, 1u);
    // Reset at least 100 ms after the request, and the result read as soon as it is there.
    EXPECT_GE(pass.session->outcome.frames, 6u);
    EXPECT_LT(pass.session->outcome.frames, 30u);

    o.buttons = {{1, 0x01}};  // A held: the program fails
    Captured fail = RunCaptured(o);
    EXPECT_EQ(fail.exitCode, run::kExitTestFailed);
    EXPECT_EQ(fail.out,
              "Loaded - [ status_protocol.nes ]\nresult: failed 3: Failed #3; something is off\n");
}

TEST(HeadlessRun, NoResultWithoutAProtocolExits3) {
    run::RunOptions o = Options("smoke.nes", 5);
    o.blargg = true;
    Captured r = RunCaptured(o);
    EXPECT_EQ(r.exitCode, run::kExitNoResult);
    EXPECT_EQ(r.out, "Loaded - [ smoke.nes ]\nresult: none\n");
}

std::vector<uint8_t> ReadFileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

uint32_t Be32(const std::vector<uint8_t>& b, size_t at) {
    return static_cast<uint32_t>(b[at]) << 24 | b[at + 1] << 16 | b[at + 2] << 8 | b[at + 3];
}

TEST(HeadlessRun, ScreenshotIsThePngOfTheVisiblePicture) {
    test::TempFolder folder;
    run::RunOptions o = Options("attributes.nes", 5);
    o.screenshotFile = (folder.path / "shot.png").string();
    Captured r = RunCaptured(o);
    ASSERT_EQ(r.exitCode, run::kExitOk) << r.err;

    const std::vector<uint8_t> png = ReadFileBytes(o.screenshotFile);
    ASSERT_GT(png.size(), 8u + 25 + 12 + 12);
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_TRUE(std::equal(signature, signature + 8, png.begin()));
    // IHDR: 256 x 224, 8-bit RGB; its CRC covers type and data.
    ASSERT_EQ(Be32(png, 8), 13u);
    ASSERT_EQ(std::string(png.begin() + 12, png.begin() + 16), "IHDR");
    EXPECT_EQ(Be32(png, 16), 256u);
    EXPECT_EQ(Be32(png, 20), 224u);
    EXPECT_EQ(png[24], 8);
    EXPECT_EQ(png[25], 2);
    EXPECT_EQ(Be32(png, 29), crc32(0, png.data() + 12, 17));
    // IDAT inflates to 224 rows of a filter byte and 256 RGB pixels from the master palette.
    ASSERT_EQ(std::string(png.begin() + 37, png.begin() + 41), "IDAT");
    const uint32_t idatSize = Be32(png, 33);
    std::vector<uint8_t> raw(224 * (1 + 256 * 3));
    uLongf rawSize = raw.size();
    ASSERT_EQ(uncompress(raw.data(), &rawSize, png.data() + 41, idatSize), Z_OK);
    ASSERT_EQ(rawSize, raw.size());
    const Console& c = *r.session->console;
    int wrong = 0;
    for (int y = 0; y < 224; ++y) {
        const uint8_t* row = raw.data() + y * (1 + 256 * 3);
        if (row[0] != 0) ++wrong;
        for (int x = 0; x < 256; ++x) {
            const uint32_t rgb = c.ppu.masterPalette[c.ppu.frameBuffer[y + 8][x]];
            const uint8_t* p = row + 1 + x * 3;
            if (p[0] != (rgb >> 16 & 0xFF) || p[1] != (rgb >> 8 & 0xFF) || p[2] != (rgb & 0xFF)) {
                ++wrong;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
    EXPECT_EQ(std::string(png.end() - 8, png.end() - 4), "IEND");
}

TEST(HeadlessRun, FrameHashIsStableAndFollowsThePicture) {
    run::RunOptions o = Options("sprites.nes", 6);
    o.frameHash = true;
    Captured a = RunCaptured(o);
    Captured b = RunCaptured(o);
    o.buttons = {{1, 0x01}};  // the other scene
    Captured other = RunCaptured(o);
    char expected[64];
    std::snprintf(expected, sizeof expected, "frame-hash: %016llx\n",
                  static_cast<unsigned long long>(run::FrameHash(*a.session->console)));
    EXPECT_EQ(a.out, std::string("Loaded - [ sprites.nes ]\n") + expected);
    EXPECT_EQ(a.out, b.out);
    EXPECT_NE(a.out, other.out);
    // FNV-1a 64 over the 240 rows of NES colour indices: an all-zero picture has a fixed value.
    auto blank = std::make_unique<Console>();
    uint64_t h = 0xCBF29CE484222325ull;
    for (int i = 0; i < 240 * 256; ++i) h *= 0x100000001B3ull;
    EXPECT_EQ(run::FrameHash(*blank), h);
}

TEST(HeadlessRun, ScreenTextShowsNametableTilesAsAscii) {
    auto c = test::LoadCartridgeConsole(test::TestRomPath("smoke.nes"));
    ASSERT_NE(c, nullptr);
    uint8_t* nt = c->ppu.pageTable[8];
    const uint8_t row5[] = {'P', 'A', 'S', 'S', 'E', 'D', 0x7F, 0x1F, ' ', '~'};
    std::copy(std::begin(row5), std::end(row5), nt + 5 * 32 + 2);
    nt[29 * 32 + 31] = '!';
    const std::string text = run::ScreenText(*c);
    ASSERT_EQ(text.size(), 30u * 33);
    EXPECT_EQ(text.substr(5 * 33, 33), "..PASSED.. ~" + std::string(20, '.') + "\n");
    EXPECT_EQ(text.substr(29 * 33, 33), std::string(31, '.') + "!\n");
    EXPECT_EQ(text.substr(0, 33), std::string(32, '.') + "\n");
}

TEST(HeadlessRun, HomeFolderGetsASavesFolderForBatteryFiles) {
    test::TempFolder folder;
    run::RunOptions o = Options("smoke.nes", 2);
    o.homeFolder = (folder.path / "home").string();
    Captured r = RunCaptured(o);
    EXPECT_EQ(r.exitCode, run::kExitOk) << r.err;
    EXPECT_TRUE(std::filesystem::is_directory(folder.path / "home" / "saves"));
    EXPECT_EQ(r.session->console->saveFolder, (folder.path / "home" / "saves").string());
}

TEST(HeadlessRun, StateFilesThatCannotBeWrittenOrReadAreReported) {
    test::TempFolder folder;
    run::RunOptions o = Options("smoke.nes", 2);
    o.saveStateFile = (folder.path / "missing" / "a.qst").string();
    Captured save = RunCaptured(o);
    EXPECT_EQ(save.exitCode, run::kExitError);
    EXPECT_EQ(save.err, "Unable to save state: " + o.saveStateFile + "\n");

    o.saveStateFile.clear();
    o.loadStateFile = (folder.path / "missing.qst").string();
    Captured load = RunCaptured(o);
    EXPECT_EQ(load.exitCode, run::kExitError);
    EXPECT_EQ(load.err, "State not found or invalid: " + o.loadStateFile + "\n");
    EXPECT_EQ(load.session->outcome.frames, 0u);
}

TEST(HeadlessRun, CartridgeTraceStopsAtTheInstructionLimitMidFrame) {
    test::TempFolder folder;
    run::RunOptions o = Options("smoke.nes", 600);
    o.traceFile = (folder.path / "t.log").string();
    o.maxInstructions = 100;
    Captured r = RunCaptured(o);
    EXPECT_EQ(r.exitCode, run::kExitOk) << r.err;
    EXPECT_EQ(r.session->outcome.instructions, 100u);
    EXPECT_EQ(r.session->outcome.frames, 0u);
    std::ifstream in(o.traceFile);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    ASSERT_EQ(lines.size(), 100u);
    EXPECT_EQ(lines[0].rfind("8000  A9 2A     LDA #$2A", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find("CYC:7"), std::string::npos) << lines[0];
    // LDA #, STA abs, then the JMP trap: 2 + 4 + 3n cycles after the first seven.
    EXPECT_NE(lines[99].find("CYC:" + std::to_string(7 + 2 + 4 + 3 * 97)), std::string::npos)
        << lines[99];
}

TEST(HeadlessRun, BenchReportsFramesPerSecond) {
    run::RunOptions o = Options("smoke.nes", 30);
    o.bench = true;
    Captured r = RunCaptured(o);
    EXPECT_EQ(r.exitCode, run::kExitOk);
    EXPECT_EQ(r.out.rfind("Loaded - [ smoke.nes ]\nfps: ", 0), 0u) << r.out;
    EXPECT_EQ(r.session->outcome.frames, 30u);
}

}  // namespace
}  // namespace quil
