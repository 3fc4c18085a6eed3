// MMC3: banks checked through what the CPU reads and what the pattern pages show, on generated
// images whose every 8 KB PRG piece holds its own 8 KB number and every 1 KB CHR piece its own
// 1 KB number; the scanline counter driven line by line through the board's hook, and in a
// program of ours (mmc3_irq.s) that counts its interrupts per frame through the frame loop.
#include "boards/mmc3.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>
#include <vector>

#include "boards/board_test_support.h"
#include "core/bus.h"
#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/power_up.h"
#include "ppu/ppu.h"
#include "support/cartridge_fixtures.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

using Prg = std::array<int, 4>;  // 8 KB piece at $8000, $A000, $C000, $E000
using Chr = std::array<int, 8>;  // 1 KB piece of each pattern page; -1 = CHR RAM
// -1 marks a page expected to show the CHR RAM block with the same number as the page.
const Chr kChrRam = {-1, -1, -1, -1, -1, -1, -1, -1};
// This is the power-up CHR layout: each page shows the 1 KB piece with its own number.
const Chr kFirstChr = {0, 1, 2, 3, 4, 5, 6, 7};

struct Write {
    uint16_t address;
    uint8_t value;
};

// This powers up mapper 4. prgBanks counts 16 KB banks and chrBanks 8 KB banks, so 8 and 8 give 16
// PRG pieces and 64 CHR pieces; byte6 is header byte 6.
std::unique_ptr<Console> PowerUpMmc3(uint32_t prgBanks, uint32_t chrBanks, uint8_t byte6 = 0) {
    return test::PowerUpBoard(4, prgBanks, chrBanks, byte6);
}

// Each window is checked twice: through the byte the CPU reads, which on the generated image is
// the piece's number, and through the bankTable pointer. bankTable entries 4 to 7 are the 8 KB
// windows from $8000.
void ExpectBanks(Console& c, const Prg& prg, const Chr& chr) {
    for (int w = 0; w < 4; ++w) {
        const uint16_t base = static_cast<uint16_t>(0x8000 + w * 0x2000);
        EXPECT_EQ(ReadBus(c, base), prg[w]) << "PRG window at $" << std::hex << base;
        EXPECT_EQ(c.bankTable[4 + w], c.cart.prg + prg[w] * 0x2000) << "window " << 4 + w;
    }
    // Each page must point at the right 1 KB and at its 4096-byte decoded pixel block, four pixel
    // bytes per CHR byte. A bank switch that leaves the pixel pointer behind fails here.
    for (int k = 0; k < 8; ++k) {
        if (chr[k] < 0) {
            EXPECT_EQ(c.ppu.pageTable[k], c.cart.chrRam.data() + k * 1024) << "page " << k;
            EXPECT_EQ(c.ppu.patternPixels[k], c.cart.chrRamPixels.data() + k * 4096);
        } else {
            EXPECT_EQ(c.ppu.pageTable[k], c.cart.chr + chr[k] * 1024) << "page " << k;
            EXPECT_EQ(c.ppu.patternPixels[k], c.cart.chrCache.data() + chr[k] * 4096);
        }
    }
}

struct Case {
    const char* name;
    uint32_t prgBanks, chrBanks;
    std::vector<Write> writes;
    Prg prg;
    Chr chr;
};

// Each case runs on a fresh console: the writes are applied in order, then every window and page
// is checked.
void RunCases(const std::vector<Case>& cases) {
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = PowerUpMmc3(k.prgBanks, k.chrBanks);
        for (const Write& w : k.writes) WriteBus(*c, w.address, w.value);
        ExpectBanks(*c, k.prg, k.chr);
    }
}

// Eight PRG banks make 16 pieces, so the fixed windows show 14 and 15 and 0x21 masks to 1. Three
// 16 KB banks make six pieces, so 4 and 5 are fixed and piece 6 wraps to 0.
TEST(Mmc3, MapsPrgIn8kWindows) {
    RunCases({
        {"power-up: 0, 1, second-to-last, last", 8, 8, {}, {0, 1, 14, 15}, kFirstChr},
        {"R6 switches $8000", 8, 8, {{0x8000, 6}, {0x8001, 5}}, {5, 1, 14, 15}, kFirstChr},
        {"R7 switches $A000", 8, 8, {{0x8000, 7}, {0x8001, 9}}, {0, 9, 14, 15}, kFirstChr},
        {"bank select bit 6 swaps R6 and the second-to-last bank",
         8,
         8,
         {{0x8000, 6}, {0x8001, 5}, {0x8000, 0x40}},
         {14, 1, 5, 15},
         kFirstChr},
        {"R6 written while bit 6 is set lands at $C000",
         8,
         8,
         {{0x8000, 0x46}, {0x8001, 3}},
         {14, 1, 3, 15},
         kFirstChr},
        {"bank numbers are reduced by the 8 KB mask",
         8,
         8,
         {{0x8000, 6}, {0x8001, 0x21}},
         {1, 1, 14, 15},
         kFirstChr},
        {"three 16 KB banks: fixed banks 4 and 5, bank 6 wraps to 0",
         3,
         8,
         {{0x8000, 6}, {0x8001, 6}},
         {0, 1, 4, 5},
         kFirstChr},
        {"one 16 KB bank: the fixed banks are 0 and 1", 1, 8, {}, {0, 1, 0, 1}, kFirstChr},
    });
}

// R0 = 0x0B loses bit 0 and maps 10 and 11. Two CHR banks make 16 pieces, so 0x53 masks to 3.
// Three make 24, so 30 is past the end and wraps to 30 - 24 = 6.
TEST(Mmc3, MapsChrIn2kAnd1kPages) {
    RunCases({
        {"R0 maps a 2 KB pair, bit 0 dropped",
         2,
         8,
         {{0x8000, 0}, {0x8001, 0x0B}},
         {0, 1, 2, 3},
         {10, 11, 2, 3, 4, 5, 6, 7}},
        {"R1 maps the second pair",
         2,
         8,
         {{0x8000, 1}, {0x8001, 0x20}},
         {0, 1, 2, 3},
         {0, 1, 32, 33, 4, 5, 6, 7}},
        {"R2-R5 map single pages",
         2,
         8,
         {{0x8000, 2},
          {0x8001, 40},
          {0x8000, 3},
          {0x8001, 41},
          {0x8000, 4},
          {0x8001, 9},
          {0x8000, 5},
          {0x8001, 63}},
         {0, 1, 2, 3},
         {0, 1, 2, 3, 40, 41, 9, 63}},
        {"bank select bit 7 swaps the halves",
         2,
         8,
         {{0x8000, 0x80}},
         {0, 1, 2, 3},
         {4, 5, 6, 7, 0, 1, 2, 3}},
        {"bit 7 with new registers",
         2,
         8,
         {{0x8000, 0x82}, {0x8001, 17}, {0x8000, 0x80}, {0x8001, 12}},
         {0, 1, 2, 3},
         {17, 5, 6, 7, 12, 13, 2, 3}},
        {"banks are reduced by the 1 KB mask",
         2,
         2,
         {{0x8000, 2}, {0x8001, 0x53}},
         {0, 1, 2, 3},
         {0, 1, 2, 3, 3, 5, 6, 7}},
        {"three 8 KB banks: a masked bank past the end wraps",
         2,
         3,
         {{0x8000, 5}, {0x8001, 30}},
         {0, 1, 2, 3},
         {0, 1, 2, 3, 4, 5, 6, 6}},
        {"CHR RAM ignores the CHR registers",
         2,
         0,
         {{0x8000, 0x80}, {0x8001, 3}},
         {0, 1, 2, 3},
         kChrRam},
        {"CHR RAM still switches PRG", 2, 0, {{0x8000, 7}, {0x8001, 3}}, {0, 3, 2, 3}, kChrRam},
    });
}

// Only $8000 and $8001 themselves reach the bank registers here, while the 118 and 64 boards also
// decode their mirrors.
TEST(Mmc3, DecodesOnlyTheExactRegisterAddresses) {
    RunCases({
        {"$8002-$9FFF are ignored",
         8,
         8,
         {{0x8000, 6}, {0x8003, 5}, {0x9FFE, 5}, {0x9FFF, 5}, {0x8002, 0x46}},
         {0, 1, 14, 15},
         kFirstChr},
        {"$8001 mirrors do not write banks",
         8,
         8,
         {{0x8000, 7}, {0x8801, 5}, {0x9001, 5}},
         {0, 1, 14, 15},
         kFirstChr},
        {"$A001, $C002, $E003 and $FFFF change no bank",
         8,
         8,
         {{0xA001, 0x80}, {0xC002, 0x46}, {0xE003, 0x46}, {0xFFFF, 0x46}},
         {0, 1, 14, 15},
         kFirstChr},
    });
}

// byte6 = 1 sets the header's vertical bit, and 8 sets its four-screen bit. Only $A000 itself
// changes the mode, from bit 0 alone: 0xFE gives vertical and 1 gives horizontal.
TEST(Mmc3, MirroringFromA000Only) {
    struct MirroringCase {
        const char* name;
        uint8_t byte6;
        std::vector<Write> writes;
        int mode;
    };
    const MirroringCase cases[] = {
        {"header's mode until $A000 is written", 1, {{0x8000, 0x40}}, kMirrorVertical},
        {"bit 0 clear: vertical", 0, {{0xA000, 0xFE}}, kMirrorVertical},
        {"bit 0 set: horizontal", 1, {{0xA000, 0x01}}, kMirrorHorizontal},
        {"$A001 and $BFFF are ignored", 1, {{0xA001, 1}, {0xBFFF, 1}}, kMirrorVertical},
        {"four screens stay", 8, {{0xA000, 0x01}}, kMirrorFourScreen},
    };
    for (const MirroringCase& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = PowerUpMmc3(2, 1, k.byte6);
        for (const Write& w : k.writes) WriteBus(*c, w.address, w.value);
        EXPECT_EQ(c->ppu.state.mirroringMode, k.mode);
    }
}

// The block's first eight bytes are R0 to R7. Power-up puts 0, 2, 4, 5, 6, 7 there for CHR and 0,
// 1 for PRG.
TEST(Mmc3, RegisterBlockLayoutAndReset) {
    auto c = PowerUpMmc3(8, 8);
    const std::array<uint8_t, 28> powerUp = {0, 2, 4, 5, 6, 7, 0, 1, 0, 0, 0, 0, 0, 0,
                                             0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0};
    EXPECT_TRUE(std::equal(powerUp.begin(), powerUp.end(), c->board.registers.begin()));
    for (const Write& w : std::vector<Write>{{0x8000, 0},
                                             {0x8001, 0x0B},
                                             {0x8000, 3},
                                             {0x8001, 0x21},
                                             {0x8000, 0xC6},
                                             {0x8001, 0x0D},
                                             {0xC000, 0x37},
                                             {0xC001, 0},
                                             {0xE001, 0}}) {
        WriteBus(*c, w.address, w.value);
    }
    // R0 is stored as 0x0A because CHR banking drops its bit 0. R3 is 0x21 and R6 is 0x0D; byte 8
    // holds the last bank select (0xC6) and byte 12 the latch (0x37).
    const std::array<uint8_t, 28> written = {0x0A, 2, 4,    0x21, 6, 7, 0x0D, 1, 0xC6, 0,
                                             0,    0, 0x37, 0,    0, 0, 0x37, 0, 0,    0,
                                             1,    0, 0,    0,    1, 0, 0,    0};
    EXPECT_TRUE(std::equal(written.begin(), written.end(), c->board.registers.begin()));
    EXPECT_EQ(test::Field32(*c, kMmc3IrqCounter), 0x37u);

    // Reset returns the whole block to its power-up bytes and the banks to the power-up layout,
    // and the scanline hook is still installed afterwards.
    PowerUp(*c, kReset);
    EXPECT_TRUE(std::equal(powerUp.begin(), powerUp.end(), c->board.registers.begin()));
    ExpectBanks(*c, {0, 1, 14, 15}, kFirstChr);
    ASSERT_NE(c->board.scanlineHook, nullptr);

    // With CHR RAM no CHR recompute runs, so R0 keeps the bit 0 it was written with.
    auto ram = PowerUpMmc3(2, 0);
    WriteBus(*ram, 0x8000, 0);
    WriteBus(*ram, 0x8001, 0x0B);
    EXPECT_EQ(ram->board.registers[kMmc3Banks], 0x0B);
}

// The scanline counter, driven as the frame loop drives it: the hook once per line with the
// picture unit's line counter set to the line being run.
class Mmc3Counter : public ::testing::Test {
protected:
    // Rendering is on, with sprites at $1000 and the background at $0000, so the counter is
    // clocked.
    void SetUp() override {
        c = PowerUpMmc3(2, 1);
        c->ppu.state.mask = 0x18;
        c->ppu.state.control = 0x08;
    }
    void Write(uint16_t address, uint8_t value) { WriteBus(*c, address, value); }
    void Start(uint8_t n) {
        Write(0xC000, n);
        Write(0xC001, 0);
        Write(0xE001, 0);
    }
    // Runs the hook for one line; true when it took an interrupt (I is cleared first unless
    // the test holds it set).
    bool Clock(uint32_t line, bool holdI = false) {
        c->ppu.state.scanline = line;
        c->cpu.P = holdI ? 0x24 : 0x20;
        const uint8_t s = c->cpu.S = 0xFD;
        c->board.scanlineHook(*c);
        return c->cpu.S != s;
    }
    // Lines in [first, last] (wrapping at 262) that took an interrupt.
    std::vector<uint32_t> Run(uint32_t first, uint32_t count) {
        // Lines are recorded without the wrap, so the same line in later frames shows as 240, 502,
        // 764.
        std::vector<uint32_t> lines;
        for (uint32_t i = 0; i < count; ++i) {
            if (Clock((first + i) % 262)) lines.push_back(first + i);
        }
        return lines;
    }
    static std::vector<uint32_t> Every(uint32_t first, uint32_t step, uint32_t last) {
        std::vector<uint32_t> lines;
        for (uint32_t l = first; l <= last; l += step) lines.push_back(l);
        return lines;
    }
    std::unique_ptr<Console> c;
};

TEST_F(Mmc3Counter, InterruptOnLineNThenEveryNPlusOneLines) {
    for (uint8_t n : {0, 1, 20, 119, 239, 240}) {
        SCOPED_TRACE(n);
        // SetUp replaces the console for each latch. 20 gives 20, 41, ... 230; 240 gives only 240;
        // 0 gives every line from 0 to 240.
        SetUp();
        Start(n);
        EXPECT_EQ(Run(0, 241), Every(n, n + 1u, 240));
    }
}

TEST_F(Mmc3Counter, ClocksLines0To240Only) {
    Start(240);
    // Line 240 is clocked, vertical blank and the pre-render line are not: the interrupt
    // comes on line 240 of every frame.
    EXPECT_EQ(Run(0, 3 * 262), (std::vector<uint32_t>{240, 240 + 262, 240 + 2 * 262}));
    // Latch 0 raises an interrupt on every clocked line, and there are 241 of them.
    Start(0);
    EXPECT_EQ(Run(0, 262).size(), 241u);
}

TEST_F(Mmc3Counter, NotClockedWithoutRenderingOrWithBothTablesHigh) {
    struct Setting {
        uint8_t mask, control;
        bool clocked;
    };
    // Mask bits 3 and 4 turn rendering on, and 0xE7 has neither. Control bits 3 and 4 put the
    // pattern tables at $1000, and only both together stop the clock.
    const Setting settings[] = {
        {0x00, 0x08, false}, {0x08, 0x00, true}, {0x10, 0x00, true}, {0xE7, 0x00, false},
        {0x18, 0x18, false}, {0x18, 0x10, true}, {0x18, 0x08, true}, {0x18, 0xE7, true},
    };
    for (const Setting& s : settings) {
        SCOPED_TRACE(testing::Message() << "mask " << int{s.mask} << " control " << int{s.control});
        SetUp();
        Start(3);
        c->ppu.state.mask = s.mask;
        c->ppu.state.control = s.control;
        EXPECT_EQ(Run(0, 241).empty(), !s.clocked);
        // After 241 clocks with latch 3 and a period of four, the counter reads 3 - 241 % 4 = 2.
        // It reads 3 if it was never clocked.
        EXPECT_EQ(test::Field32(*c, kMmc3IrqCounter), s.clocked ? 3u - 241 % 4 : 3u);
    }
}

TEST_F(Mmc3Counter, LinesWithRenderingOffAreSkipped) {
    Start(7);
    EXPECT_EQ(Run(0, 8), std::vector<uint32_t>{7});
    c->ppu.state.mask = 0;
    EXPECT_TRUE(Run(8, 5).empty());  // lines 8-12 not clocked
    c->ppu.state.mask = 0x18;
    EXPECT_EQ(Run(13, 16), (std::vector<uint32_t>{20, 28}));
}

TEST_F(Mmc3Counter, InterruptWhileIIsSetIsLost) {
    Start(5);
    EXPECT_TRUE(Run(0, 5).empty());
    EXPECT_FALSE(Clock(5, true));  // reloads, but the interrupt is not taken
    EXPECT_EQ(test::Field32(*c, kMmc3IrqCounter), 5u);
    EXPECT_EQ(Run(6, 6), std::vector<uint32_t>{11});  // nothing pending at line 6
}

TEST_F(Mmc3Counter, DisabledCounterKeepsReloading) {
    Start(4);
    Write(0xE000, 0);
    EXPECT_TRUE(Run(0, 10).empty());
    Write(0xE001, 0);
    EXPECT_EQ(Run(10, 10), (std::vector<uint32_t>{14, 19}));
}

TEST_F(Mmc3Counter, LatchWrittenAfterReloadTakesEffectAtOnce) {
    Start(5);
    Write(0xC000, 9);
    // The new latch is written before any clock, so it is the one first loaded: 9, then every 10
    // lines.
    EXPECT_EQ(Run(0, 30), (std::vector<uint32_t>{9, 19, 29}));
    // The same after a reload by the counter itself.
    SetUp();
    Start(2);
    EXPECT_EQ(Run(0, 3), std::vector<uint32_t>{2});
    Write(0xC000, 6);
    EXPECT_EQ(Run(3, 14), (std::vector<uint32_t>{9, 16}));
}

TEST_F(Mmc3Counter, LatchWrittenAfterAClockWaitsForTheNextReload) {
    Start(5);
    EXPECT_FALSE(Clock(0));
    Write(0xC000, 9);
    EXPECT_EQ(Run(1, 20), (std::vector<uint32_t>{5, 15}));
}

TEST_F(Mmc3Counter, ReloadWriteRestartsTheCount) {
    Start(10);
    EXPECT_TRUE(Run(0, 6).empty());
    Write(0xC001, 0);
    EXPECT_EQ(Run(6, 12), std::vector<uint32_t>{16});
}

TEST_F(Mmc3Counter, DamagedCounterIsTakenAsEightBits) {
    Start(3);
    c->board.registers[kMmc3IrqCounter + 3] = 0x80;  // 0x80000003 from a damaged state file
    // Only the low byte, 3, counts, so the interrupts still fall on 3 and 7.
    EXPECT_EQ(Run(0, 8), (std::vector<uint32_t>{3, 7}));
}

// --- The interrupt-count program, run through the frame loop ------------------------------

constexpr uint16_t kScenario = 0xF0;
// The program writes one interrupt count per frame from $400 on, indexed by frame number. $10 is
// its running count, and $12 the bank it saw at $8000.
constexpr uint16_t kCounts = 0x400;
constexpr uint16_t kIrqCount = 0x10;
constexpr uint16_t kBankSeen = 0x12;

// This loads the program's image with its own mapper 4 header, and sets the scenario after
// power-up.
std::unique_ptr<Console> StartProgram(uint8_t scenario) {
    auto c = std::make_unique<Console>();
    if (LoadCartridgeImage(*c, test::TestRomPath("mmc3_irq.nes"), false) != LoadResult::kLoaded) {
        ADD_FAILURE() << "mmc3_irq.nes did not load";
        return nullptr;
    }
    PowerUp(*c, kPowerUp);
    c->ram[kScenario] = scenario;
    return c;
}

TEST(Mmc3Program, CountsInterruptsPerFrame) {
    struct Scenario {
        const char* name;
        int perFrame;
    };
    const Scenario scenarios[] = {
        {"N = 20: lines 20, 41, ... 230", 11},
        {"N = 0: every line 0-240", 241},
        {"rendering off", 0},
        {"sprites only", 11},
        {"background only", 11},
        {"both pattern tables at $1000", 0},
        {"background at $1000 only", 11},
        {"N = 10: lines 10, 21, ... 230", 21},
        {"N = 10 with I held over the first reload", 20},
        {"latch written right after the reload: lines 100 and 201", 2},
        {"latch written after a clock: lines 10, 21, 122, 223", 4},
        {"N = 7: lines 7, 15, ... 239", 30},
        {"N = 7 with four lines unrendered: lines 7, 19, ... 235", 29},
        {"$E000 in the first interrupt", 1},
    };
    // The index into this table is the scenario number written to $F0, so the table's order
    // decides which scenario each row describes.
    for (uint8_t i = 0; i < std::size(scenarios); ++i) {
        SCOPED_TRACE(scenarios[i].name);
        auto c = StartProgram(i);
        ASSERT_NE(c, nullptr);
        FrameLoop loop;
        PrepareFrameLoop(*c, loop);
        ASSERT_TRUE(loop.splitLine);
        // Eight frames give the program time to fill in the counts for frames 2 to 5 checked
        // below.
        for (int frame = 0; frame < 8; ++frame) RunFrame(*c, loop);
        EXPECT_EQ(c->ram[kBankSeen], 2);
        ASSERT_GE(c->ram[0x11], 6) << "the program has not reached its frames";
        // The first frames start before the program has set things up; from the third on
        // every frame is whole.
        for (int frame = 2; frame < 6; ++frame) {
            EXPECT_EQ(c->ram[kCounts + frame], scenarios[i].perFrame) << "frame " << frame;
        }
    }
}

TEST(Mmc3Program, InterruptComesOnLineNThenEveryNPlusOneLines) {
    auto c = StartProgram(0);  // N = 20
    ASSERT_NE(c, nullptr);
    FrameLoop loop;
    PrepareFrameLoop(*c, loop);
    for (int frame = 0; frame < 3; ++frame) RunFrame(*c, loop);
    // Run to the start of the next frame, then line by line, noting the line each interrupt
    // landed in (the line the picture unit was running when the handler counted it). The NMI
    // handler on line 242 clears the count.
    while (c->ppu.state.scanline != 0) RunScanline(*c, loop);
    std::vector<uint32_t> lines;
    for (int i = 0; i < 262; ++i) {
        const uint32_t line = c->ppu.state.scanline;
        const uint8_t before = c->ram[kIrqCount];
        RunScanline(*c, loop);
        if (c->ram[kIrqCount] > before) lines.push_back(line);
    }
    std::vector<uint32_t> expected;
    // N = 20 gives 20, 41, ... 230, eleven lines in each frame.
    for (uint32_t l = 20; l <= 240; l += 21) expected.push_back(l);
    EXPECT_EQ(lines, expected);
}

}  // namespace
}  // namespace quil
