#include "cpu/cpu.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <optional>

#include "core/bus.h"
#include "core/flat_memory.h"
#include "cpu/cpu_trace.h"
#include "support/nestest_log.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

using test::FlatConsole;
using test::MakeFlatConsole;

constexpr uint8_t kC = 0x01, kZ = 0x02, kD = 0x08;

// nestest.log lines 1-5003 use official opcodes only; line 5004 is the first unofficial one.
constexpr size_t kOfficialTraceLines = 5003;

TEST(CpuNestest, TraceMatchesLogUpToFirstUnofficialOpcode) {
    if (!test::SharedRomsPresent()) GTEST_SKIP() << "third-party test ROMs not present";
    auto c = test::LoadCartridgeConsole(test::SharedRomPath("cpu/nestest/nestest.nes"));
    ASSERT_NE(c, nullptr);
    const std::vector<std::string> expected = test::ReadNestestLog(kOfficialTraceLines);
    ASSERT_EQ(expected.size(), kOfficialTraceLines);

    c->cpu.PC = 0xC000;  // nestest's automatic mode
    c->cpu.P = 0x24;
    int64_t cycle = 7;
    std::vector<std::string> actual;
    for (size_t i = 0; i < kOfficialTraceLines; ++i) {
        actual.push_back(FormatTraceLine(*c, cycle));
        StepInstruction(*c);
        DrainCycles(*c, cycle);
    }
    EXPECT_EQ(test::CompareTraces(expected, actual), "");
}

// Klaus Dormann's functional test: every binary test passes when the program stores $2A at
// $0200 and goes on at $336D to its decimal-mode test. That test needs BCD arithmetic, which
// this CPU leaves out, so the program then stops in the trap of its first decimal check.
TEST(CpuFunctionalTest, BinaryTestsPassThenDecimalCheckTraps) {
    if (!test::SharedRomsPresent()) GTEST_SKIP() << "third-party test ROMs not present";
    std::ifstream in(test::SharedRomPath("cpu/6502_functional_test/6502_functional_test.bin"),
                     std::ios::binary);
    const std::vector<uint8_t> image((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    ASSERT_EQ(image.size(), kFlatMemorySize);
    FlatConsole f = MakeFlatConsole(image);
    f->cpu.PC = 0x0400;

    // Runs to $336D unless a trap (PC not moving) comes first.
    constexpr uint64_t kLimit = 100'000'000;
    Console& c = *f;
    uint32_t before = 0;
    for (uint64_t n = 0; n < kLimit && c.cpu.PC != 0x336D && c.cpu.PC != before; ++n) {
        before = c.cpu.PC;
        StepFlatInstruction(c);
    }
    ASSERT_EQ(c.cpu.PC, 0x336Du) << "stopped at " << std::hex << c.cpu.PC;
    EXPECT_EQ(f.Peek(0x0200), 0x2A);

    ASSERT_TRUE(test::RunUntilTrap(c, 1'000'000));
    EXPECT_EQ(c.cpu.PC, 0x3477u);  // BNE * after the decimal ADC of $99 + $99
}

// One instruction at pc on a flat console: its cycles, where it leaves PC, and what it did.
struct Poke {
    uint16_t address;
    uint8_t value;
};
struct InstructionCase {
    const char* name;
    uint16_t pc;
    std::vector<uint8_t> code;
    uint8_t a = 0, x = 0, y = 0, p = 0x24;
    std::vector<Poke> memory = {};
    int cycles;
    uint16_t nextPc;
    std::optional<uint8_t> expectA = {};
    std::optional<Poke> expectMemory = {};
    std::optional<uint8_t> expectCarry = {};
};

const InstructionCase kInstructionCases[] = {
    {.name = "LDA abs,X in page",
     .pc = 0x0400,
     .code = {0xBD, 0xFF, 0x12},
     .x = 0,
     .memory = {{0x12FF, 0x11}},
     .cycles = 4,
     .nextPc = 0x0403,
     .expectA = 0x11},
    {.name = "LDA abs,X crossing a page",
     .pc = 0x0400,
     .code = {0xBD, 0xFF, 0x12},
     .x = 1,
     .memory = {{0x1300, 0x22}},
     .cycles = 5,
     .nextPc = 0x0403,
     .expectA = 0x22},
    {.name = "LDA abs,X wrapping at $FFFF",
     .pc = 0x0400,
     .code = {0xBD, 0xFF, 0xFF},
     .x = 2,
     .memory = {{0x0001, 0x44}},
     .cycles = 5,
     .nextPc = 0x0403,
     .expectA = 0x44},
    {.name = "LDX abs,Y crossing a page",
     .pc = 0x0400,
     .code = {0xBE, 0xF0, 0x20},
     .y = 0x20,
     .cycles = 5,
     .nextPc = 0x0403},
    {.name = "STA abs,X in page",
     .pc = 0x0400,
     .code = {0x9D, 0xFF, 0x12},
     .a = 0x5A,
     .x = 0,
     .cycles = 5,
     .nextPc = 0x0403,
     .expectMemory = Poke{0x12FF, 0x5A}},
    {.name = "STA abs,X crossing a page",
     .pc = 0x0400,
     .code = {0x9D, 0xFF, 0x12},
     .a = 0x5A,
     .x = 1,
     .cycles = 5,
     .nextPc = 0x0403,
     .expectMemory = Poke{0x1300, 0x5A}},
    {.name = "LDA (zp),Y in page",
     .pc = 0x0400,
     .code = {0xB1, 0x80},
     .y = 0,
     .memory = {{0x80, 0xFF}, {0x81, 0x12}, {0x12FF, 0x33}},
     .cycles = 5,
     .nextPc = 0x0402,
     .expectA = 0x33},
    {.name = "LDA (zp),Y crossing a page",
     .pc = 0x0400,
     .code = {0xB1, 0x80},
     .y = 1,
     .memory = {{0x80, 0xFF}, {0x81, 0x12}, {0x1300, 0x34}},
     .cycles = 6,
     .nextPc = 0x0402,
     .expectA = 0x34},
    {.name = "LDA ($FF),Y takes the pointer from $FF and $00",
     .pc = 0x0400,
     .code = {0xB1, 0xFF},
     .memory = {{0xFF, 0x00}, {0x00, 0x13}, {0x1300, 0x35}},
     .cycles = 5,
     .nextPc = 0x0402,
     .expectA = 0x35},
    {.name = "STA (zp),Y crossing a page",
     .pc = 0x0400,
     .code = {0x91, 0x80},
     .a = 0x77,
     .y = 1,
     .memory = {{0x80, 0xFF}, {0x81, 0x12}},
     .cycles = 6,
     .nextPc = 0x0402,
     .expectMemory = Poke{0x1300, 0x77}},
    {.name = "LDA ($FF,X) with X = 0 wraps in page 0",
     .pc = 0x0400,
     .code = {0xA1, 0xFF},
     .memory = {{0xFF, 0x34}, {0x00, 0x12}, {0x1234, 0x55}},
     .cycles = 6,
     .nextPc = 0x0402,
     .expectA = 0x55},
    {.name = "LDA zp,X wraps in page 0",
     .pc = 0x0400,
     .code = {0xB5, 0xFF},
     .x = 2,
     .memory = {{0x0001, 0x66}, {0x0101, 0x99}},
     .cycles = 4,
     .nextPc = 0x0402,
     .expectA = 0x66},
    {.name = "ASL abs,X costs 7 without a page crossing",
     .pc = 0x0400,
     .code = {0x1E, 0x00, 0x12},
     .x = 1,
     .memory = {{0x1201, 0x81}},
     .cycles = 7,
     .nextPc = 0x0403,
     .expectMemory = Poke{0x1201, 0x02},
     .expectCarry = 1},
    {.name = "INC abs,X",
     .pc = 0x0400,
     .code = {0xFE, 0xFF, 0x12},
     .x = 1,
     .memory = {{0x1300, 0xFF}},
     .cycles = 7,
     .nextPc = 0x0403,
     .expectMemory = Poke{0x1300, 0x00}},
    {.name = "branch not taken",
     .pc = 0x80FD,
     .code = {0xD0, 0x02},
     .p = 0x24 | kZ,
     .cycles = 2,
     .nextPc = 0x80FF},
    {.name = "branch taken in page",
     .pc = 0x0400,
     .code = {0xD0, 0x02},
     .cycles = 3,
     .nextPc = 0x0404},
    {.name = "branch taken into the next page",
     .pc = 0x80FD,
     .code = {0xD0, 0x02},
     .cycles = 4,
     .nextPc = 0x8101},
    {.name = "branch taken back into the previous page",
     .pc = 0x8100,
     .code = {0xD0, 0xFC},
     .cycles = 4,
     .nextPc = 0x80FE},
    {.name = "JMP ($02FF) reads its high byte from $0200",
     .pc = 0x0400,
     .code = {0x6C, 0xFF, 0x02},
     .memory = {{0x02FF, 0x34}, {0x0200, 0x12}, {0x0300, 0x56}},
     .cycles = 5,
     .nextPc = 0x1234},
    {.name = "JMP ($00FF) through a pointer in page 0",
     .pc = 0x0400,
     .code = {0x6C, 0xFF, 0x00},
     .memory = {{0x00FF, 0x78}, {0x0000, 0x56}},
     .cycles = 5,
     .nextPc = 0x5678},
    {.name = "ADC with D set adds in binary",
     .pc = 0x0400,
     .code = {0x69, 0x01},
     .a = 0x09,
     .p = 0x24 | kD,
     .cycles = 2,
     .nextPc = 0x0402,
     .expectA = 0x0A,
     .expectCarry = 0},
    {.name = "SBC with D set subtracts in binary",
     .pc = 0x0400,
     .code = {0xE9, 0x01},
     .a = 0x10,
     .p = 0x24 | kD | kC,
     .cycles = 2,
     .nextPc = 0x0402,
     .expectA = 0x0F,
     .expectCarry = 1},
    {.name = "$04 is a one-byte NOP",
     .pc = 0x0400,
     .code = {0x04, 0xA9},
     .cycles = 2,
     .nextPc = 0x0401},
    {.name = "$89 skips its operand",
     .pc = 0x0400,
     .code = {0x89, 0xA9},
     .cycles = 4,
     .nextPc = 0x0402},
    {.name = "$07 SLO shifts zero page and ORs into A",
     .pc = 0x0400,
     .code = {0x07, 0x10},
     .a = 0x01,
     .memory = {{0x0010, 0x81}},
     .cycles = 5,
     .nextPc = 0x0402,
     .expectA = 0x03,
     .expectMemory = Poke{0x0010, 0x02},
     .expectCarry = 1},
    {.name = "BRK enters through $FFFE",
     .pc = 0x0400,
     .code = {0x00, 0xFF},
     .memory = {{0xFFFE, 0x00}, {0xFFFF, 0x90}},
     .cycles = 7,
     .nextPc = 0x9000},
};

TEST(CpuInstructions, CyclesAddressingAndResults) {
    for (const InstructionCase& t : kInstructionCases) {
        SCOPED_TRACE(t.name);
        FlatConsole f = MakeFlatConsole();
        for (const Poke& m : t.memory) f.Poke(m.address, {m.value});
        f.Poke(t.pc, t.code);
        CpuState& r = f->cpu;
        r.A = t.a;
        r.X = t.x;
        r.Y = t.y;
        r.P = t.p;
        r.PC = t.pc;
        StepFlatInstruction(*f);
        EXPECT_EQ(r.cycles, t.cycles * kCycle);
        EXPECT_EQ(r.PC, t.nextPc);
        if (t.expectA) {
            EXPECT_EQ(r.A, *t.expectA);
        }
        if (t.expectMemory) {
            EXPECT_EQ(f.Peek(t.expectMemory->address), t.expectMemory->value);
        }
        if (t.expectCarry) {
            EXPECT_EQ(r.P & kC, *t.expectCarry);
        }
    }
}

// '.' marks the opcodes that have no handler of their own and run as a two-cycle, one-byte
// no-op; 'x' the 152 others.
constexpr const char* kOpcodeMap =
    "xx...xxxxxx..xx."   // 0x
    "xx...xx.xx...xx."   // 1x
    "xx..xxx.xxx.xxx."   // 2x
    "xx...xx.xx...xx."   // 3x
    "xx...xx.xxx.xxx."   // 4x
    "xx...xx.xx...xx."   // 5x
    "xx...xx.xxx.xxx."   // 6x
    "xx...xx.xx...xx."   // 7x
    ".x..xxx.xxx.xxx."   // 8x
    "xx..xxx.xxx..x.."   // 9x
    "xxx.xxx.xxx.xxx."   // Ax
    "xx..xxx.xxx.xxx."   // Bx
    "xx..xxx.xxx.xxx."   // Cx
    "xx...xx.xx...xx."   // Dx
    "xx..xxx.xx..xxx."   // Ex
    "xx...xx.xx...xx.";  // Fx

TEST(CpuInstructions, OpcodesWithoutHandlerAreTwoCycleOneByteNops) {
    int count = 0;
    for (int op = 0; op < 256; ++op) {
        if (kOpcodeMap[op] != '.') continue;
        ++count;
        SCOPED_TRACE(op);
        FlatConsole f = MakeFlatConsole();
        f.Poke(0x0400, {static_cast<uint8_t>(op), 0xA9, 0x10});
        CpuState& r = f->cpu;
        r.A = 0x12, r.X = 0x34, r.Y = 0x56, r.P = 0xE5, r.PC = 0x0400;
        const CpuState before = r;
        const auto ramBefore = f->ram;
        StepFlatInstruction(*f);
        EXPECT_EQ(r.PC, 0x0401u);
        EXPECT_EQ(r.cycles, 2 * kCycle);
        EXPECT_EQ(r.A, before.A);
        EXPECT_EQ(r.X, before.X);
        EXPECT_EQ(r.Y, before.Y);
        EXPECT_EQ(r.P, before.P);
        EXPECT_EQ(r.S, before.S);
        EXPECT_EQ(f->ram, ramBefore);
    }
    EXPECT_EQ(count, 104);
}

// Counts bus accesses to $5000 in spare RAM bytes: reads at $0700, writes at $0701, last value
// written at $0702. The read handler always returns $41.
uint8_t CountingRead(Console& c, uint16_t) {
    c.ram[0x700]++;
    return 0x41;
}
void CountingWrite(Console& c, uint16_t, uint8_t value) {
    c.ram[0x701]++;
    c.ram[0x702] = value;
}

TEST(CpuInstructions, ReadModifyWriteReadsOnceAndWritesOnlyTheResult) {
    const struct {
        const char* name;
        std::vector<uint8_t> code;
        uint8_t result;
    } cases[] = {
        {"INC abs", {0xEE, 0x00, 0x50}, 0x42},
        {"ASL abs,X", {0x1E, 0xFF, 0x4F}, 0x82},
        {"LSR abs", {0x4E, 0x00, 0x50}, 0x20},
        {"DEC abs,X", {0xDE, 0xFF, 0x4F}, 0x40},
    };
    for (const auto& t : cases) {
        SCOPED_TRACE(t.name);
        FlatConsole f = MakeFlatConsole();
        f->readHandlers[0x5000] = CountingRead;
        f->writeHandlers[0x5000] = CountingWrite;
        f.Poke(0x0400, t.code);
        f->cpu.PC = 0x0400;
        f->cpu.X = 1;
        StepFlatInstruction(*f);
        EXPECT_EQ(f->ram[0x700], 1);
        EXPECT_EQ(f->ram[0x701], 1);
        EXPECT_EQ(f->ram[0x702], t.result);
    }
}

TEST(CpuRunCycles, StopsAfterTheCrossingInstructionAndCarriesTheExcess) {
    FlatConsole f = MakeFlatConsole(std::vector<uint8_t>(kFlatMemorySize, 0xEA));  // all NOP
    CpuState& r = f->cpu;
    r.PC = 0x0400;
    const int32_t line = static_cast<int32_t>(113.6667 * kCycle);

    // 57 NOPs (114 cycles) are the first to reach 113.6667.
    RunCycles(*f, line);
    EXPECT_EQ(r.PC, 0x0400u + 57);
    EXPECT_EQ(r.cycles, 114 * kCycle - line);

    // The excess counts toward the next slice: 0.33 + 114 again takes 57 NOPs, then the
    // carried fraction grows until a slice needs one NOP less.
    uint32_t pc = r.PC;
    int32_t carried = r.cycles;
    for (int i = 0; i < 6; ++i) {
        RunCycles(*f, line);
        const int32_t nops = static_cast<int32_t>(r.PC - pc);
        EXPECT_EQ(carried + nops * 2 * kCycle - line, r.cycles);
        EXPECT_GE(r.cycles, 0);
        EXPECT_LT(r.cycles, 2 * kCycle);
        pc = r.PC;
        carried = r.cycles;
    }
    EXPECT_EQ(r.PC, 0x0400u + 57 * 6 + 56);

    // A counter already past the target still runs one instruction.
    r.cycles = line + 5 * kCycle;
    pc = r.PC;
    RunCycles(*f, line);
    EXPECT_EQ(r.PC, pc + 1);
    EXPECT_EQ(r.cycles, 7 * kCycle);
}

}  // namespace
}  // namespace quil
