// Save-state round trips on the MMC1 and MMC3 boards: their registers come back raw from the
// file, their banks from the windows and pattern pages, so a restored game runs on exactly as
// before. (Enabled once the MMC1 and MMC3 boards are in the tree: rename to _test.cpp.)
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "core/bus.h"
#include "core/frame_loop.h"
#include "core/state_serializer.h"
#include "support/state_rig.h"
#include "support/test_consoles.h"

namespace quil::test {
namespace {

constexpr uint16_t kFrameCounter = 0x0000;  // zero page of the test program
constexpr uint16_t kIrqCounter = 0x0007;

TEST(StateBoards, Mmc1ProgramRunsAndSwitches) {
    FrameRig rig(TestRomPath("state_mmc1.nes"));
    ASSERT_TRUE(rig.ok());
    rig.Run(40);
    Console& c = rig.console();
    const uint8_t frame = c.ram[kFrameCounter];
    const auto windows = c.bankTable;
    const auto pages = c.ppu.pageTable;
    rig.Run(3);
    EXPECT_EQ(c.ram[kFrameCounter], static_cast<uint8_t>(frame + 3));
    EXPECT_NE(c.bankTable[4], windows[4]);
    EXPECT_NE(c.ppu.pageTable, pages);
}

TEST(StateBoards, Mmc3ProgramRunsSwitchesAndTakesInterrupts) {
    FrameRig rig(TestRomPath("state_mmc3.nes"));
    ASSERT_TRUE(rig.ok());
    rig.Run(40);
    Console& c = rig.console();
    const uint8_t frame = c.ram[kFrameCounter];
    const uint8_t irqs = c.ram[kIrqCounter];
    const auto windows = c.bankTable;
    rig.Run(3);
    EXPECT_EQ(c.ram[kFrameCounter], static_cast<uint8_t>(frame + 3));
    EXPECT_GE(static_cast<uint8_t>(c.ram[kIrqCounter] - irqs), 3) << "a split every frame";
    EXPECT_NE(c.bankTable, windows);
}

TEST(StateBoards, Mmc1RoundTrip) {
    ExpectStateRoundTrip(TestRomPath("state_mmc1.nes"), 41, 45);
}

TEST(StateBoards, Mmc3RoundTrip) {
    ExpectStateRoundTrip(TestRomPath("state_mmc3.nes"), 41, 45);
    // Taken while the scanline counter runs towards the split of a later frame as well.
    ExpectStateRoundTrip(TestRomPath("state_mmc3.nes"), 70, 20);
}

TEST(StateBoards, Mmc1SerialWriteContinuesAfterARestore) {
    // Two bits of the PRG register written, three to come: the shift register and the register
    // it addresses are in the file, so the sequence completes the same way after a restore.
    auto a = PoweredConsole({1, 8, 0});
    ASSERT_TRUE(a);
    WriteBus(*a, 0xE000, 1);
    WriteBus(*a, 0xE000, 0);
    const std::vector<uint8_t> state = SaveStateToMemory(*a);
    auto b = PoweredConsole({1, 8, 0});
    ASSERT_TRUE(LoadStateFromMemory(*b, state.data(), state.size()));
    for (Console* c : {a.get(), b.get()}) {
        WriteBus(*c, 0xE000, 1);
        WriteBus(*c, 0xE000, 0);
        WriteBus(*c, 0xE000, 0);
        EXPECT_EQ(c->bankTable[4], c->cart.prg + 5 * 0x4000) << "16 KB bank %00101";
    }
}

TEST(StateBoards, Mmc3CounterAndLatchComeBack) {
    // The counter reloaded mid-frame: after a restore it counts down and reloads line for line
    // as it would have without the restore. The CPU idles in a loop in RAM.
    auto a = PoweredConsole({4, 8, 8});
    ASSERT_TRUE(a);
    a->ram[0] = 0x4C;  // JMP $0000
    a->ram[1] = 0x00;
    a->ram[2] = 0x00;
    a->cpu.PC = 0;
    a->cpu.P = 0x04;
    a->ppu.state.mask = 0x18;
    WriteBus(*a, 0xC000, 20);
    WriteBus(*a, 0xC001, 0);
    WriteBus(*a, 0xE001, 0);
    FrameLoop loop;
    PrepareFrameLoop(*a, loop);
    for (int line = 0; line < 7; ++line) RunScanline(*a, loop);
    WriteBus(*a, 0xC000, 9);
    const std::vector<uint8_t> state = SaveStateToMemory(*a);

    auto b = PoweredConsole({4, 8, 8});
    ASSERT_TRUE(LoadStateFromMemory(*b, state.data(), state.size()));
    EXPECT_EQ(b->board.registers, a->board.registers);
    for (int line = 0; line < 100; ++line) {
        RunScanline(*a, loop);
        RunScanline(*b, loop);
        ASSERT_EQ(b->board.registers, a->board.registers) << "line " << line;
    }
}

}  // namespace
}  // namespace quil::test
