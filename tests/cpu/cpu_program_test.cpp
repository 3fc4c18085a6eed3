// Our own 6502 programs (tests/roms/cpu_*.s) run on a cartridge console: interrupt entry,
// subroutine calls from outside, the controller ports and the default bus map.
#include <gtest/gtest.h>

#include <algorithm>

#include "core/bus.h"
#include "cpu/cpu.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

constexpr uint8_t kFlagI = 0x04, kFlagB = 0x10;

std::unique_ptr<Console> LoadProgram(const char* name) {
    auto c = test::LoadCartridgeConsole(test::TestRomPath(name));
    EXPECT_NE(c, nullptr) << name;
    return c;
}

uint16_t Word(const Console& c, uint16_t address) {
    return static_cast<uint16_t>(PeekWindow(c, address) | (PeekWindow(c, address + 1) << 8));
}

TEST(CpuInterrupts, NmiAlwaysEntersIrqIsLostWhileISetAndBrkPushesB) {
    auto c = LoadProgram("cpu_interrupts.nes");
    ASSERT_NE(c, nullptr);
    RunCycles(*c, 100 * kCycle);  // stage 1: I set

    const CpuState before = c->cpu;
    RaiseIrq(*c);
    EXPECT_EQ(c->cpu.PC, before.PC);
    EXPECT_EQ(c->cpu.S, before.S);
    EXPECT_EQ(c->cpu.cycles, before.cycles);

    RaiseNmi(*c);
    EXPECT_EQ(c->cpu.PC, Word(*c, 0xFFFA));
    EXPECT_EQ(c->cpu.S, static_cast<uint8_t>(before.S - 3));
    EXPECT_EQ(c->cpu.cycles, before.cycles + 7 * kCycle);
    RunCycles(*c, 100 * kCycle);
    EXPECT_EQ(c->ram[0x10], 1);  // handled and returned
    EXPECT_EQ(c->ram[0x12] & (kFlagB | kFlagI), kFlagI);

    c->ram[0x20] = 1;  // on to stage 2: CLI
    RunCycles(*c, 100 * kCycle);
    EXPECT_EQ(c->ram[0x11], 0) << "the IRQ raised while I was set fired later";

    RaiseIrq(*c);
    EXPECT_EQ(c->cpu.PC, Word(*c, 0xFFFE));
    EXPECT_NE(c->cpu.P & kFlagI, 0);
    RunCycles(*c, 100 * kCycle);
    EXPECT_EQ(c->ram[0x11], 1);
    EXPECT_EQ(c->ram[0x12] & (kFlagB | kFlagI), 0);

    c->ram[0x21] = 1;  // BRK
    ASSERT_TRUE(test::RunUntilTrap(*c, 1000));
    EXPECT_EQ(c->ram[0x13], 1);
    EXPECT_EQ(c->ram[0x14] & kFlagB, kFlagB);
    EXPECT_EQ(c->ram[0x15], 1);
    EXPECT_EQ(c->ram[0x11], 1);
}

TEST(CpuRunSubroutine, ReturnsToTheSentinelWithTheStackBalanced) {
    auto c = LoadProgram("cpu_subroutine.nes");
    ASSERT_NE(c, nullptr);
    c->cpu.S = 0xFF;
    c->cpu.A = 0x05;
    EXPECT_TRUE(RunSubroutine(*c, Word(*c, 0x8000)));
    EXPECT_EQ(c->ram[0x10], 0x15);
    EXPECT_EQ(c->cpu.PC, 0x1A88u);
    EXPECT_EQ(c->cpu.S, 0xFF);
    EXPECT_EQ(c->ram[0x1FF], 0x1A);  // the return address a JSR at $1A85 would push
    EXPECT_EQ(c->ram[0x1FE], 0x87);

    // A routine that never returns stops at the bound.
    const uint16_t endless = Word(*c, 0x8002);
    EXPECT_FALSE(RunSubroutine(*c, endless, 10'000));
    EXPECT_EQ(c->cpu.PC, endless);

    // Routines run for far longer than the 16.16 counter holds (NSF init and play routines
    // never pay their cycles back); the counter wraps harmlessly.
    c->cpu.S = 0xFF;
    for (int i = 0; i < 4; ++i) EXPECT_TRUE(RunSubroutine(*c, Word(*c, 0x8004)));
    EXPECT_EQ(c->ram[0x11], 0x5A);
}

TEST(CpuPrograms, ControllerPortsShiftButtonsInOrderForBothPorts) {
    auto c = LoadProgram("cpu_ports.nes");
    ASSERT_NE(c, nullptr);
    c->ports.padState = {0x0B, 0x90};  // port 1: A, B, Start; port 2: Up, Right
    ASSERT_TRUE(test::RunUntilTrap(*c, 10'000));

    const uint8_t port1[9] = {0x41, 0x41, 0x40, 0x41, 0x40, 0x40, 0x40, 0x40, 0x40};
    const uint8_t port2[9] = {0x40, 0x40, 0x40, 0x40, 0x41, 0x40, 0x40, 0x41, 0x40};
    for (int i = 0; i < 9; ++i) {
        EXPECT_EQ(c->ram[0x20 + i], port1[i]) << "port 1 read " << i + 1;
        EXPECT_EQ(c->ram[0x30 + i], port2[i]) << "port 2 read " << i + 1;
    }
    EXPECT_EQ(c->ram[0x10], 0xD0);  // A in bit 7, B in bit 6, Start in bit 4
    EXPECT_EQ(c->ram[0x40], 0x41);  // re-armed by the second write of 1
}

TEST(CpuPrograms, DefaultBusMapReadsZeroAndIgnoresUnmappedWrites) {
    auto c = LoadProgram("cpu_bus_defaults.nes");
    ASSERT_NE(c, nullptr);
    ASSERT_TRUE(test::RunUntilTrap(*c, 10'000));

    EXPECT_EQ(c->ram[0x10], 0x00) << "$200C";
    EXPECT_EQ(c->ram[0x11], 0x00) << "$4018";
    EXPECT_EQ(c->ram[0x12], 0x00) << "$5FFF";
    EXPECT_EQ(c->ram[0x13], 0x00) << "$5000 after a write";
    EXPECT_EQ(c->ram[0x14], 0xA5) << "$1805 after writing $0805";
    EXPECT_EQ(c->ram[0x05], 0xA5);
    // The writes to $3000-$3FFF and $4018-$5FFF landed nowhere in RAM or cartridge RAM.
    for (uint32_t a = 0; a < kRamSize; ++a) {
        if (a == 0x05 || (a >= 0x10 && a <= 0x14)) continue;
        ASSERT_EQ(c->ram[a], 0) << std::hex << a;
    }
    EXPECT_TRUE(std::all_of(c->cart.saveRam.begin(), c->cart.saveRam.end(),
                            [](uint8_t b) { return b == 0; }));
}

}  // namespace
}  // namespace quil
