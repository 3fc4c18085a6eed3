// Our own programs (tests/roms/*.s) drawing what a player would see go wrong first: split-screen
// scrolling across the nametable seam, attributes, sprites in both sizes with flips and
// priority, palette and data-port behaviour, and the line timing of sprite 0 hit, overflow and
// a late NMI. They run as a game does, through the CPU, the frame loop and NMI, and the test
// reads the finished picture (NES colour indices) or the results the program left in RAM.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "runner/headless_run.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

struct Run {
    int from, to;  // columns, inclusive
    uint8_t colour;
};

std::unique_ptr<run::Session> RunProgram(const char* name, uint32_t frames,
                                         const char* buttons = nullptr) {
    run::RunOptions options;
    options.file = test::TestRomPath(name);
    options.frames = frames;
    options.framesGiven = true;
    options.noSound = true;
    if (buttons) {
        std::string error;
        EXPECT_TRUE(run::ParseButtonScript(buttons, options.buttons, error)) << error;
    }
    auto s = std::make_unique<run::Session>(options);
    EXPECT_EQ(run::Run(*s, nullptr, nullptr), run::kExitOk) << name;
    return s;
}

uint8_t Pixel(const run::Session& s, int y, int x) {
    return s.console->ppu.frameBuffer[y][x];
}

// Every pixel of row y against runs of colour; returns the first difference, or "".
std::string CheckRow(const run::Session& s, int y, std::initializer_list<Run> runs) {
    for (const Run& r : runs) {
        for (int x = r.from; x <= r.to; ++x) {
            if (Pixel(s, y, x) != r.colour) {
                char text[80];
                std::snprintf(text, sizeof text, "row %d x %d: $%02X, expected $%02X", y, x,
                              Pixel(s, y, x), r.colour);
                return text;
            }
        }
    }
    return "";
}

TEST(PicturePrograms, SplitScrollCrossesTheNametableSeamBothWays) {
    auto s = RunProgram("scroll_split.nes", 10);
    // Top: X = 43, so nametable 1 begins at column 256 - 43 = 213 with its column 0.
    for (int y : {0, 8, 60, 118}) {
        EXPECT_EQ(CheckRow(*s, y, {{0, 212, 0x11}, {213, 220, 0x23}, {221, 255, 0x21}}), "");
    }
    // Bottom: X = 250 in nametable 1: its last column (fine X 2) for 6 pixels, then nametable
    // 0 from its column 0.
    for (int y : {130, 200, 227, 236, 239}) {
        EXPECT_EQ(CheckRow(*s, y, {{0, 5, 0x21}, {6, 13, 0x13}, {14, 255, 0x11}}), "");
    }
    // Y = 12 carried down the screen: line 228 is world line 240, row 0 of the nametable
    // below (nametable 0 again through the vertical mirroring), tile 2 there.
    for (int y : {228, 235}) {
        EXPECT_EQ(CheckRow(*s, y, {{0, 5, 0x21}, {6, 13, 0x13}, {14, 255, 0x12}}), "");
    }
    // Sprite 0 hits on line 120; the program sees it during line 121 and its writes show from
    // that line on.
    int split = -1;
    for (int y = 0; y < 240 && split < 0; ++y) {
        if (Pixel(*s, y, 3) == 0x21) split = y;
    }
    EXPECT_EQ(split, 121);
}

TEST(PicturePrograms, AttributesPickPalettesPerQuarterUnderFineScroll) {
    auto s = RunProgram("attributes.nes", 5);
    static constexpr uint8_t kColour[4] = {0x16, 0x2A, 0x12, 0x27};
    int wrong = 0;
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 256; ++x) {
            const int wx = x + 4;  // scrolled 4 pixels
            const bool secondTable = wx >= 256;
            const int lx = wx & 255;
            const int index = (y / 32) * 8 + lx / 32;
            const uint8_t byte = (!secondTable && index == 9) ? 0x1B : 0xE4;
            const int shift = ((y % 32) >= 16 ? 4 : 0) + ((lx % 32) >= 16 ? 2 : 0);
            const uint8_t expected = kColour[(byte >> shift) & 3];
            if (Pixel(*s, y, x) != expected && wrong++ < 5) {
                ADD_FAILURE() << "y " << y << " x " << x << ": " << int(Pixel(*s, y, x))
                              << ", expected " << int(expected);
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(PicturePrograms, SmallSpritesFlipPrioritiseAndStopAtEightPerLine) {
    auto s = RunProgram("sprites.nes", 6);
    // Rows 32-35 are the top half of tile 4, rows 36-39 the bottom half (Y 31 shows from 32).
    for (int y : {32, 35}) {
        EXPECT_EQ(CheckRow(*s, y,
                           {{16, 19, 0x16},
                            {20, 23, 0x1A},  // plain
                            {40, 43, 0x1A},
                            {44, 47, 0x16},  // horizontal flip
                            {64, 67, 0x1C},
                            {68, 71, 0x0F},  // vertical flip
                            {88, 91, 0x0F},
                            {92, 95, 0x2C}}),  // both, palette 1
                  "");
    }
    for (int y : {36, 39}) {
        EXPECT_EQ(CheckRow(*s, y,
                           {{16, 19, 0x1C},
                            {20, 23, 0x0F},
                            {40, 43, 0x0F},
                            {44, 47, 0x1C},
                            {64, 67, 0x16},
                            {68, 71, 0x1A},
                            {88, 91, 0x2A},
                            {92, 95, 0x26}}),
                  "");
    }
    for (int y : {31, 40}) EXPECT_EQ(CheckRow(*s, y, {{0, 255, 0x0F}}), "");
    // Priority against the background (lines 64-71, background at 32-63).
    for (int y : {64, 71}) {
        EXPECT_EQ(CheckRow(*s, y,
                           {{32, 47, 0x11},  // behind: hidden
                            {48, 55, 0x1C},  // in front
                            {56, 63, 0x11},
                            {72, 79, 0x1C}}),  // behind a clear background: shown
                  "");
    }
    // Between sprites (lines 96-103): the lower index wins; a behind-background sprite still
    // hides a later sprite where it has pixels.
    for (int y : {96, 103}) {
        EXPECT_EQ(CheckRow(*s, y, {{32, 47, 0x11}, {100, 107, 0x16}}), "");
    }
    // Nine sprites on lines 128-135: the ninth (X = 128) is not drawn.
    EXPECT_EQ(CheckRow(*s, 130, {{0, 7, 0x16}, {112, 119, 0x16}, {120, 255, 0x0F}}), "");
    EXPECT_NE(s->console->ppu.state.status & 0x20, 0) << "overflow flag";
}

TEST(PicturePrograms, TallSpritesWhileTheButtonIsHeld) {
    // The program reads controller 1 in NMI and shows the 8x16 scene while A is held.
    auto s = RunProgram("sprites.nes", 6, "1:A");
    for (int y : {32, 39}) {
        EXPECT_EQ(CheckRow(*s, y,
                           {{16, 23, 0x16},    // tile 6 over tile 7
                            {40, 47, 0x1A},    // flipped: tile 7 on top
                            {64, 71, 0x1C}}),  // odd tile: the $1000 table
                  "");
    }
    for (int y : {40, 47}) {
        EXPECT_EQ(CheckRow(*s, y, {{16, 23, 0x1A}, {40, 47, 0x16}, {64, 71, 0x16}, {88, 95, 0x0F}}),
                  "");
    }
    EXPECT_EQ(CheckRow(*s, 32, {{88, 91, 0x1A}, {92, 95, 0x16}}), "");
    EXPECT_EQ(CheckRow(*s, 36, {{88, 91, 0x0F}, {92, 95, 0x1C}}), "");
    // Sixteen lines from Y + 1.
    EXPECT_EQ(Pixel(*s, 200, 120), 0x0F);
    EXPECT_EQ(Pixel(*s, 201, 120), 0x16);
    EXPECT_EQ(Pixel(*s, 208, 120), 0x16);
    EXPECT_EQ(Pixel(*s, 209, 120), 0x1A);
    EXPECT_EQ(Pixel(*s, 216, 120), 0x1A);
    EXPECT_EQ(Pixel(*s, 217, 120), 0x0F);

    // Released again: the 8x8 scene comes back.
    auto back = RunProgram("sprites.nes", 8, "1:A,5:");
    EXPECT_EQ(CheckRow(*back, 40, {{16, 95, 0x0F}}), "");
    EXPECT_EQ(Pixel(*back, 130, 0), 0x16);
}

TEST(PicturePrograms, PaletteMirrorsAndTheDataPortReadBuffer) {
    auto s = RunProgram("ppu_memory.nes", 4);
    const std::array<uint8_t, 9> expected = {0x2A, 0x2A, 0x16, 0x5A, 0xAB, 0xCD, 0x22, 0x77, 0xA5};
    static const char* const kWhat[9] = {
        "$3F00 after a $3F10 write",
        "$3F04 write dropped",
        "$3F21 mirrors $3F01",
        "buffer after a palette read",
        "delayed read 1",
        "delayed read 2",
        "+32 increment",
        "$2002 read resets the toggle",
        "program finished",
    };
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(s->console->ram[0x10 + i], expected[i]) << kWhat[i];
    }
    // The backdrop written through $3F10 is the colour of the whole (blank) picture.
    for (int y : {0, 120, 239}) EXPECT_EQ(CheckRow(*s, y, {{0, 255, 0x2A}}), "");
}

TEST(PicturePrograms, SpriteZeroOverflowAndLateNmiAtLineGranularity) {
    auto s = RunProgram("ppu_timing.nes", 10);
    const auto& ram = s->console->ram;
    constexpr double kCyclesPerLine = 113.6667;
    ASSERT_GE(ram[0x15], 3) << "frames measured";
    // From the end of line 260: line 261 (plus the 60 cycles the wrap adds with rendering on),
    // lines 0-100, and the poll during line 101.
    const double hitLines = (ram[0x10] | ram[0x11] << 8) * 12 / kCyclesPerLine;
    EXPECT_GE(hitLines, 102.0);
    EXPECT_LE(hitLines, 103.0);
    // Sprite 0 seen during line 101, the overflow (line 150) during line 151.
    const double overflowLines = (ram[0x12] | ram[0x13] << 8) * 14 / kCyclesPerLine;
    EXPECT_GE(overflowLines, 49.5);
    EXPECT_LE(overflowLines, 50.5);
    // Enabled during vertical blank with the flag still set: the NMI comes at the end of the
    // same line, well within one line of 12-cycle iterations.
    EXPECT_NE(ram[0x14], 0xFF) << "no NMI after the late enable";
    EXPECT_LT(ram[0x14] * 12, kCyclesPerLine);
}

}  // namespace
}  // namespace quil
