// The boards built on the MMC3 chip and its relatives: TxSROM (118) and TQROM (119), MMC6 (mapper
// 4 submapper 1), Tengen RAMBO-1 (64) and the Namco 108 family (76, 88, 95, 154, 206). Banks are
// checked through what the CPU reads and what the pattern pages show on generated images; the
// interrupt counters through the boards' hooks and through our MMC3 interrupt program
// (mmc3_irq.s) run on the other boards' headers.
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "boards/board.h"
#include "boards/board_test_support.h"
#include "core/bus.h"
#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/power_up.h"
#include "core/state_serializer.h"
#include "ppu/ppu.h"
#include "support/cartridge_fixtures.h"
#include "support/state_rig.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

using namespace test;

// The CIRAM page (0 or 1) each of the four nametables shows.
std::array<int, 4> Nametables(const Console& c) {
    // Entries 8 to 11 of the picture unit's page table are the nametable pointers. Each one's
    // offset from the start of nametableRam, in 1 KB steps, is its page: a pointer 0x400 bytes in
    // gives 1. The four-screen check further down expects 0 to 3 from this same sum.
    std::array<int, 4> pages{};
    const uint8_t* ram = c.ppu.state.nametableRam.data();
    for (int k = 0; k < 4; ++k) pages[k] = static_cast<int>((c.ppu.pageTable[8 + k] - ram) / 1024);
    return pages;
}

// The 1 KB CHR ROM piece each pattern page shows, or RamBlock(n) for CHR RAM.
Chr PatternPages(const Console& c) {
    Chr pages;
    const auto ram = reinterpret_cast<uintptr_t>(c.cart.chrRam.data());
    for (int k = 0; k < 8; ++k) {
        const auto p = reinterpret_cast<uintptr_t>(c.ppu.pageTable[k]);
        // A pointer counts as CHR RAM only if it falls inside the RAM's own range; every other
        // pointer is measured from the CHR ROM base. A pointer 0x1800 bytes into chrRam gives
        // RamBlock(6), and one 0x1400 bytes into chr gives 5. The empty check keeps a board
        // without CHR RAM from matching that branch.
        if (!c.cart.chrRam.empty() && p >= ram && p - ram < c.cart.chrRam.size()) {
            pages[k] = RamBlock(static_cast<int>((p - ram) / 1024));
        } else {
            pages[k] = static_cast<int>((p - reinterpret_cast<uintptr_t>(c.cart.chr)) / 1024);
        }
    }
    return pages;
}

TEST(Mmc3Family, MapsTheirTables) {
    // Each case gives a name, the mapper, the header's 16 KB PRG and 8 KB CHR bank counts, and the
    // writes. It then gives the 8 KB PRG piece expected at $8000, $A000, $C000 and $E000, and the
    // 1 KB piece on each pattern page. Sixteen CHR banks make 128 pieces, so 0x89 in the first
    // case masks to 9. On 88, R0 = 0x46 stays in the first 64 pieces as the pair 6, 7, while R2 =
    // 5 lands at 64 + 5 = 69.
    RunBoardCases({
        {"118: banks as MMC3",
         118,
         8,
         16,
         {{0x8000, 6}, {0x8001, 5}, {0x8000, 2}, {0x8001, 0x89}},
         {5, 1, 14, 15},
         {0, 1, 2, 3, 9, 5, 6, 7}},
        {"118: register mirrors $9FFE/$9FFF decode",
         118,
         8,
         16,
         {{0x9FFE, 7}, {0x9FFF, 3}},
         {0, 3, 14, 15},
         C8(0)},
        {"119: CHR bank bit 6 picks the CHR RAM",
         119,
         8,
         8,
         {{0x8000, 2}, {0x8001, 0x43}, {0x8000, 0}, {0x8001, 0x46}, {0x8000, 5}, {0x8001, 0x3F}},
         {0, 1, 14, 15},
         {RamBlock(6), RamBlock(7), 2, 3, RamBlock(3), 5, 6, 63}},
        {"64: R6, R7, R15 and the last bank",
         64,
         8,
         16,
         {{0x8000, 6}, {0x8001, 5}, {0x8000, 7}, {0x8001, 9}, {0x8000, 15}, {0x8001, 11}},
         {5, 9, 11, 15},
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"64: bank select bit 6 rotates the windows",
         64,
         8,
         16,
         {{0x8000, 15}, {0x8001, 11}, {0x8000, 0x46}, {0x8001, 5}},
         {11, 5, 1, 15},
         {0, 1, 2, 3, 4, 5, 6, 7}},
        {"64: 2 KB pairs, then 1 KB mode with R8 and R9",
         64,
         8,
         16,
         {{0x8000, 0}, {0x8001, 9}, {0x8000, 8}, {0x8001, 20}, {0x8000, 9}, {0x8001, 21}},
         {0, 1, 0, 15},
         {8, 9, 2, 3, 4, 5, 6, 7}},
        {"64: K mode",
         64,
         8,
         16,
         {{0x8000, 8}, {0x8001, 20}, {0x8000, 0x20}, {0x8001, 9}},
         {0, 1, 0, 15},
         {9, 20, 2, 3, 4, 5, 6, 7}},
        {"64: bank select bit 7 swaps the halves",
         64,
         8,
         16,
         {{0x8000, 0x82}, {0x8001, 30}},
         {0, 1, 0, 15},
         {30, 5, 6, 7, 0, 1, 2, 3}},
        {"64: mirrors of $8000/$8001 decode",
         64,
         8,
         16,
         {{0x9FFE, 6}, {0x8003, 3}},
         {3, 1, 0, 15},
         C8(0)},
        {"206: 2 KB, 1 KB and PRG",
         206,
         8,
         8,
         {{0x8000, 0}, {0x8001, 5}, {0x8000, 3}, {0x8001, 9}, {0x8000, 6}, {0x8001, 0x13}},
         {3, 1, 14, 15},
         {4, 5, 2, 3, 4, 9, 6, 7}},
        {"206: only $8000-$9FFF decode",
         206,
         8,
         8,
         {{0xA000, 6}, {0xC001, 3}, {0xE001, 3}},
         {0, 1, 14, 15},
         C8(0)},
        {"76: R2-R5 as 2 KB banks",
         76,
         8,
         8,
         {{0x8000, 2}, {0x8001, 3}, {0x8000, 5}, {0x8001, 9}, {0x8000, 0}, {0x8001, 20}},
         {0, 1, 14, 15},
         {6, 7, 10, 11, 12, 13, 18, 19}},
        {"88: R0-R1 in the first 64 KB, R2-R5 in the second",
         88,
         8,
         16,
         {{0x8000, 0}, {0x8001, 0x46}, {0x8000, 2}, {0x8001, 5}},
         {0, 1, 14, 15},
         {6, 7, 2, 3, 69, 69, 70, 71}},
        {"154: as 88",
         154,
         8,
         16,
         {{0x8000, 5}, {0x8001, 1}},
         {0, 1, 14, 15},
         {0, 1, 2, 3, 68, 69, 70, 65}},
    });
}

// 118 takes each nametable's CIRAM page from bit 7 of the CHR registers mapping the pattern pages
// at $0000, and 95 takes it from bit 5 of R0 and R1. R0 and R1 are 2 KB registers, so each sets
// two nametables: R0 with bit 7 set and R1 clear give 1, 1, 0, 0. With bank select bit 7 set, the
// 1 KB registers R2 to R5 sit at $0000 and set one nametable each.
TEST(Mmc3Family, TxsromAndNamco3425TakeTheNametablesFromTheChrBanks) {
    struct Case {
        const char* name;
        uint32_t mapper;
        std::vector<Write> writes;
        std::array<int, 4> pages;
    };
    const Case cases[] = {
        {"118, 2 KB half at $0000: R0 and R1 bit 7",
         118,
         {{0x8000, 0}, {0x8001, 0x80}, {0x8000, 1}, {0x8001, 0x00}},
         {1, 1, 0, 0}},
        {"118, 2 KB half at $1000: R2-R5 bit 7",
         118,
         {{0x8000, 0x82},
          {0x8001, 0x80},
          {0x8000, 0x83},
          {0x8001, 0},
          {0x8000, 0x84},
          {0x8001, 0x80},
          {0x8000, 0x85},
          {0x8001, 0}},
         {1, 0, 1, 0}},
        {"118 ignores $A000", 118, {{0x8000, 0}, {0x8001, 0x80}, {0xA000, 1}}, {1, 1, 0, 0}},
        {"95: R0 and R1 bit 5",
         95,
         {{0x8000, 0}, {0x8001, 0x00}, {0x8000, 1}, {0x8001, 0x20}},
         {0, 0, 1, 1}},
    };
    // Each case gets a fresh console, so no register bit carries from one case into the next.
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        auto c = PowerUpBoard(k.mapper, 8, 16);
        WriteAll(*c, k.writes);
        EXPECT_EQ(Nametables(*c), k.pages);
    }
    // A four-screen cartridge keeps its own four nametables.
    auto c = PowerUpBoard(118, 8, 16, 8);
    // The fourth argument is header byte 6, and 8 sets its four-screen bit. The R0 write that gave
    // 1, 1, 0, 0 above then leaves the cartridge's own four nametables in place.
    WriteAll(*c, {{0x8000, 0}, {0x8001, 0x80}});
    EXPECT_EQ(Nametables(*c), (std::array<int, 4>{0, 1, 2, 3}));
}

// On 154, bit 6 of a write at any of these addresses picks single-screen mirroring: 0x40 and 0x41
// give the upper screen, 0x00 the lower.
TEST(Mmc3Family, Namco3453SingleScreenFromAnyWrite) {
    auto c = PowerUpBoard(154, 8, 16);
    const std::pair<uint16_t, uint8_t> writes[] = {
        {0x8000, 0x40}, {0xE000, 0x00}, {0xC001, 0x41}, {0x9FFF, 0x00}};
    const int modes[] = {kMirrorSingleUpper, kMirrorSingleLower, kMirrorSingleUpper,
                         kMirrorSingleLower};
    // The mode is checked after every write, so each of the four writes has to switch it back on
    // its own.
    for (int i = 0; i < 4; ++i) {
        WriteBus(*c, writes[i].first, writes[i].second);
        EXPECT_EQ(c->ppu.state.mirroringMode, modes[i]) << i;
    }
}

TEST(Mmc3Family, TqromWritesReachOnlyItsChrRam) {
    auto c = PowerUpBoard(119, 8, 8);
    WriteAll(*c, {{0x8000, 2}, {0x8001, 0x41}});  // page 4 = CHR RAM block 1, page 5 = ROM 5
    auto poke = [&](uint16_t a, uint8_t v) {
        WriteBus(*c, 0x2006, static_cast<uint8_t>(a >> 8));
        WriteBus(*c, 0x2006, static_cast<uint8_t>(a));
        WriteBus(*c, 0x2007, v);
    };
    // $1000 is pattern page 4, which the R2 write put on CHR RAM block 1, so the byte lands at
    // chrRam[0x400]. $1400 is page 5, still ROM piece 5.
    poke(0x1000, 0xFF);
    poke(0x1400, 0xFF);
    EXPECT_EQ(c->cart.chrRam[0x400], 0xFF);
    // Each CHR byte owns four pixel bytes, so byte 0x400 decodes at 0x1000, and 0xFF there gives
    // pixel value 1.
    EXPECT_EQ(c->cart.chrRamPixels[0x1000], 1) << "the pixel form follows";
    // The generated image puts each piece's number into that piece, so still reading 5 shows the
    // write went nowhere.
    EXPECT_EQ(c->cart.chr[5 * 0x400], 5) << "CHR ROM refuses the write";
}

TEST(Mmc3Family, Mmc6RamWithItsEnableAndProtectBits) {
    auto c =
        PoweredConsole({.mapper = 4, .prgBanks = 4, .chrBanks = 4, .nes2 = true, .submapper = 1});
    ASSERT_NE(c, nullptr);
    Console& m = *c;
    WriteBus(m, 0x7000, 0x11);
    EXPECT_EQ(ReadBus(m, 0x7000), 0) << "off at power-up";
    WriteBus(m, 0xA001, 0xF0);  // ignored while the RAM is off
    // Bank select bit 5 switches the RAM on. The earlier $A001 write did not count, so both halves
    // are still locked.
    WriteBus(m, 0x8000, 0x20);
    WriteBus(m, 0x7000, 0x22);
    EXPECT_EQ(ReadBus(m, 0x7000), 0) << "on, but both halves protected";
    // In $A001, bit 5 allows reads and bit 4 writes for the lower 512 bytes ($7000-$71FF); bits 7
    // and 6 do the same for the upper 512 bytes ($7200-$73FF).
    WriteBus(m, 0xA001, 0x30);  // lower half readable and writable
    WriteBus(m, 0x7000, 0x55);
    WriteBus(m, 0x7200, 0x66);
    EXPECT_EQ(ReadBus(m, 0x7000), 0x55);
    EXPECT_EQ(ReadBus(m, 0x7C00), 0x55) << "mirrored every 1 KB";
    EXPECT_EQ(ReadBus(m, 0x7200), 0) << "upper half not readable";
    WriteBus(m, 0xA001, 0xE0);  // lower read-only, upper readable and writable
    WriteBus(m, 0x7001, 0x77);
    WriteBus(m, 0x7201, 0x88);
    // The lower half is now read-only, so the 0x77 write was refused and the byte still reads 0.
    EXPECT_EQ(ReadBus(m, 0x7001), 0);
    EXPECT_EQ(ReadBus(m, 0x7201), 0x88);
    WriteBus(m, 0xA001, 0x10);  // writable but not readable: writes are dropped too
    WriteBus(m, 0x7002, 0x99);
    WriteBus(m, 0xA001, 0x30);
    // This is read back with reads allowed again, so 0 shows that the 0x99 was never stored.
    EXPECT_EQ(ReadBus(m, 0x7002), 0);
    EXPECT_EQ(ReadBus(m, 0x6000), 0) << "nothing at $6000-$6FFF";
    WriteBus(m, 0x8000, 0x00);
    EXPECT_EQ(ReadBus(m, 0x7000), 0) << "off again";
    // The RAM lives in save RAM at $7000-$73FF, so battery files and states carry it.
    EXPECT_EQ(m.cart.saveRam[0x1000], 0x55);
    // saveRam is indexed from $6000, so $7000 is offset 0x1000 and $7201 is 0x1201. Both values
    // stay there after the RAM is switched off.
    EXPECT_EQ(m.cart.saveRam[0x1201], 0x88);
}

// RAMBO-1's counter, clocked by scanlines: after $C001 the first interrupt comes latch + 2
// clocks later, then every latch + 1.
TEST(Rambo1, ScanlineCounter) {
    auto c = PowerUpBoard(64, 8, 16);
    // Rendering is on, with sprites at $1000 and the background at $0000, so the scanline hook is
    // clocked.
    c->ppu.state.mask = 0x18;
    c->ppu.state.control = 0x08;
    c->ppu.state.scanline = 0;
    // Latch 3, then $C001 = 0 (the cycle test writes 1), then $E001 to enable. Latch + 2 = 5 puts
    // the first interrupt on clock 5, and latch + 1 = 4 gives 9 and 13 after it.
    WriteAll(*c, {{0xC000, 3}, {0xC001, 0}, {0xE001, 0}});
    std::vector<int> clocks;
    for (int clock = 1; clock <= 14; ++clock) {
        // Each HookRaisesIrq call stands for one clocked line.
        if (HookRaisesIrq(*c)) clocks.push_back(clock);
    }
    EXPECT_EQ(clocks, (std::vector<int>{5, 9, 13}));
    // $E000 stops the interrupts; the counter runs on.
    WriteBus(*c, 0xE000, 0);
    for (int clock = 0; clock < 8; ++clock) EXPECT_FALSE(HookRaisesIrq(*c));
    // Not clocked without rendering.
    WriteAll(*c, {{0xC001, 0}, {0xE001, 0}});
    c->ppu.state.mask = 0;
    for (int clock = 0; clock < 8; ++clock) EXPECT_FALSE(HookRaisesIrq(*c));
}

// In cycle mode the counter counts every fourth CPU cycle: latch 113 gives an interrupt every
// 114 x 4 = 456 cycles, about every four lines.
TEST(Rambo1, CycleCounter) {
    auto c = PowerUpBoard(64, 8, 16);
    // $C001 = 1 selects cycle mode, with latch 113.
    WriteAll(*c, {{0xC000, 113}, {0xC001, 1}, {0xE001, 0}});
    int irqs = 0;
    for (int line = 0; line < 400; ++line) irqs += HookRaisesIrq(*c) ? 1 : 0;
    // 400 lines x 113.67 cycles / 456 = 99.7 interrupts.
    EXPECT_GE(irqs, 98);
    // A range is checked rather than one count, since the fraction of a line's cycles left over
    // decides whether the 99th or 100th interrupt falls inside the 400 lines.
    EXPECT_LE(irqs, 100);
}

// Our MMC3 interrupt program on the other boards' headers: TxSROM and TQROM count as MMC3 does;
// RAMBO-1 comes one line later (lines 21, 42, ... 231).
std::unique_ptr<Console> StartIrqProgram(uint32_t mapper, bool nes2, uint8_t scenario) {
    std::vector<uint8_t> image = ReadFile(TestRomPath("mmc3_irq.nes"));
    // The patch below writes header bytes 6 and 7, so an image shorter than the 16-byte header is
    // refused.
    if (image.size() < 16) {
        ADD_FAILURE() << "mmc3_irq.nes missing";
        return nullptr;
    }
    // The mapper's low nibble goes into the high nibble of header byte 6, and the byte's low flag
    // bits are kept. For 118 (0x76) that nibble is 6.
    image[6] = static_cast<uint8_t>((image[6] & 0x0F) | ((mapper & 0x0F) << 4));
    // Byte 7's high nibble takes the mapper's high nibble (7 for 118), and 0x08 marks the header
    // as NES 2.0.
    image[7] = static_cast<uint8_t>((mapper & 0xF0) | (nes2 ? 0x08 : 0));
    auto c = std::make_unique<Console>();
    if (LoadCartridgeFromMemory(*c, image) != LoadResult::kLoaded) {
        ADD_FAILURE() << "the image did not load";
        return nullptr;
    }
    PowerUp(*c, kPowerUp);
    // The program picks its scenario from $F0, which is written once the console has been powered
    // up.
    c->ram[0xF0] = scenario;
    return c;
}

std::vector<uint32_t> InterruptLines(Console& c) {
    FrameLoop loop;
    PrepareFrameLoop(c, loop);
    EXPECT_TRUE(loop.splitLine);
    for (int frame = 0; frame < 3; ++frame) RunFrame(c, loop);
    while (c.ppu.state.scanline != 0) RunScanline(c, loop);
    std::vector<uint32_t> lines;
    for (int i = 0; i < 262; ++i) {
        const uint32_t line = c.ppu.state.scanline;
        const uint8_t before = c.ram[0x10];
        RunScanline(c, loop);
        // $10 is the program's interrupt count. A rise during a line marks that line, and the
        // clearing in the NMI handler is a drop, so it is not counted.
        if (c.ram[0x10] > before) lines.push_back(line);
    }
    return lines;
}

TEST(Mmc3Family, InterruptProgramRunsOnEachBoard) {
    struct Case {
        uint32_t mapper;
        bool nes2;
        uint8_t scenario;
        uint32_t first, step;
    };
    // Scenario 0 sets N = 20 and scenario 7 sets N = 10. MMC3, TxSROM and TQROM give 20, 41, ...
    // 230; RAMBO-1 comes one line later, at 21, 42, ... 231 for N = 20 and at 11, 22, ... for N =
    // 10.
    const Case cases[] = {
        {4, true, 0, 20, 21},   {118, false, 0, 20, 21}, {119, true, 0, 20, 21},
        {118, true, 7, 10, 11}, {64, false, 0, 21, 21},  {64, true, 7, 11, 11},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mapper " << k.mapper << " scenario " << int{k.scenario});
        auto c = StartIrqProgram(k.mapper, k.nes2, k.scenario);
        ASSERT_NE(c, nullptr);
        std::vector<uint32_t> expected;
        // The expected lines run from first to 240 in steps of step. For example, 20 and 21 give
        // eleven lines, 20 to 230.
        for (uint32_t l = k.first; l <= 240; l += k.step) expected.push_back(l);
        EXPECT_EQ(InterruptLines(*c), expected);
        EXPECT_EQ(c->ram[0x12], 2) << "R6 = 2 showed bank 2 at $8000";
    }
}

// States: registers, banks, nametables, CHR RAM beside CHR ROM and the counters come back.
TEST(Mmc3Family, StatesRestoreBanksNametablesAndChrRam) {
    for (uint32_t mapper : {64u, 76u, 88u, 95u, 118u, 119u, 154u, 206u}) {
        SCOPED_TRACE(mapper);
        auto c = PowerUpBoard(mapper, 8, 16);
        // Bank select has bit 7 set and the bank values carry bits 5, 6 and 7, so the nametable
        // and CHR RAM selections of 95, 118 and 119 also land in the state. The latch and reload
        // writes set up the counters.
        WriteAll(*c, {{0x8000, 0x86},
                      {0x8001, 3},
                      {0x8000, 0x82},
                      {0x8001, 0xC5},
                      {0x8000, 0x00},
                      {0x8001, 0xA3},
                      {0x8000, 0x81},
                      {0x8001, 0x41},
                      {0xC000, 9},
                      {0xC001, 0}});
        // Only 119 has CHR RAM beside its ROM. A byte of it and its pixel form are set by hand, so
        // the RAM's restoration can be checked.
        if (mapper == 119) {
            c->cart.chrRam[0x1234] = 0x5A;
            c->cart.chrRamPixels[0x1234 * 4] = 3;
        }
        // These are copied before saving so the loaded console can be compared with the one that
        // saved.
        const auto windows = c->bankTable;
        const auto registers = c->board.registers;
        const std::vector<uint8_t> state = SaveStateToMemory(*c);
        ASSERT_FALSE(state.empty());

        // The state is loaded into a freshly powered console of the same board, so every bank it
        // shows afterwards comes from the state.
        auto fresh = PowerUpBoard(mapper, 8, 16);
        ASSERT_TRUE(LoadStateFromMemory(*fresh, state.data(), state.size()));
        EXPECT_EQ(fresh->board.registers, registers);
        // Windows 4 to 7 are $8000-$FFFF. The two consoles hold separate PRG copies, so the
        // windows are compared by their offset from each console's own PRG.
        for (int w = 4; w < 8; ++w)
            EXPECT_EQ(fresh->bankTable[w] - fresh->cart.prg, windows[w] - c->cart.prg);
        EXPECT_EQ(PatternPages(*fresh), PatternPages(*c));
        EXPECT_EQ(Nametables(*fresh), Nametables(*c));
        if (mapper == 119) {
            EXPECT_EQ(fresh->cart.chrRam[0x1234], 0x5A);
            // R2 = 0xC5 has bit 6 set and selects block 5 of the eight; bank select bit 7 puts R2
            // on page 0.
            EXPECT_EQ(PatternPages(*fresh)[0], RamBlock(5));
        }
    }
}

// A NES 2.0 TGROM with 32 KB of CHR RAM banks it like CHR ROM; states carry the 24 KB beyond the
// picture section's 8 KB in the added section, and a state without that section (the documented
// layout) still loads, leaving that RAM as it is.
TEST(Mmc3Family, LargeChrRamIsBankedAndKeptInStates) {
    // Header byte 11 = 0x09 asks for 64 << 9 = 32768 bytes of CHR RAM, and zero CHR banks make
    // that RAM the only CHR.
    auto c =
        PoweredConsole({.mapper = 4, .prgBanks = 4, .chrBanks = 0, .nes2 = true, .byte11 = 0x09});
    ASSERT_NE(c, nullptr);
    ASSERT_EQ(c->cart.chrRam.size(), 0x8000u);
    // R2 = 20 puts block 20 on page 4. That block lies beyond the first 8 KB, so this shows
    // banking reaches the whole 32 KB.
    WriteAll(*c, {{0x8000, 2}, {0x8001, 20}});
    EXPECT_EQ(PatternPages(*c)[4], RamBlock(20));
    // The two $2006 writes set the picture address to $1000, which is page 4, and $2007 stores
    // 0xC3 in block 20.
    WriteAll(*c, {{0x2006, 0x10}, {0x2006, 0x00}, {0x2007, 0xC3}});
    EXPECT_EQ(c->cart.chrRam[20 * 1024], 0xC3);

    const std::vector<uint8_t> state = SaveStateToMemory(*c);
    // The expected size is the usual sections of a state with CHR RAM, plus the added section
    // carrying 0x6000 bytes: the 24 KB above the first 8 KB.
    ASSERT_EQ(state.size(), 4 + kCpuSectionWithSaveRam + kPictureSectionChrRam + 4 + kSoundSection +
                                kTailSection + kAddedSectionHeader + 0x6000);
    auto fresh =
        PoweredConsole({.mapper = 4, .prgBanks = 4, .chrBanks = 0, .nes2 = true, .byte11 = 0x09});
    ASSERT_TRUE(LoadStateFromMemory(*fresh, state.data(), state.size()));
    EXPECT_EQ(fresh->cart.chrRam[20 * 1024], 0xC3);
    EXPECT_EQ(PatternPages(*fresh)[4], RamBlock(20));
    // The pixel form of page 4 is rebuilt from the loaded bytes.
    EXPECT_EQ(fresh->ppu.patternPixels[4][0], 1) << "decoded again";

    auto older =
        PoweredConsole({.mapper = 4, .prgBanks = 4, .chrBanks = 0, .nes2 = true, .byte11 = 0x09});
    // This marker is set beforehand, so that loading without the added section can be seen to
    // leave block 20 as it was.
    older->cart.chrRam[20 * 1024] = 0x11;
    // Dropping the added section's header and its 0x6000 bytes leaves a state in the documented
    // layout.
    const size_t documented = state.size() - kAddedSectionHeader - 0x6000;
    ASSERT_TRUE(LoadStateFromMemory(*older, state.data(), documented));
    EXPECT_EQ(older->cart.chrRam[20 * 1024], 0x11);
    // The bank registers still come from the rest of the state, so page 4 shows block 20 even
    // though its contents were not loaded.
    EXPECT_EQ(PatternPages(*older)[4], RamBlock(20));
}

}  // namespace
}  // namespace quil
