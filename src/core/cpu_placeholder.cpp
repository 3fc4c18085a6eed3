// TEMPORARY stand-in for the CPU so the sound unit links on its own; removed when the CPU lands.
// Interrupt entry does what the real one does (push PC and P, set I, jump through the vector,
// seven cycles) so tests observe the same effects after the merge.
#include "core/cpu.h"

namespace quil {

namespace {

void Push(Console& c, uint8_t v) {
    c.ram[0x100 + c.cpu.S] = v;
    c.cpu.S = static_cast<uint8_t>(c.cpu.S - 1);
}

void EnterInterrupt(Console& c, uint32_t vectorOffset) {
    CpuState& cpu = c.cpu;
    Push(c, static_cast<uint8_t>(cpu.PC >> 8));
    Push(c, static_cast<uint8_t>(cpu.PC));
    Push(c, static_cast<uint8_t>(cpu.P & ~0x10));
    cpu.P |= 0x04;
    const uint8_t* w7 = c.bankTable[7];
    cpu.PC = static_cast<uint32_t>(w7[vectorOffset] | (w7[vectorOffset + 1] << 8));
    cpu.cycles += 7 * kCycle;
}

}  // namespace

void RunCycles(Console& c, int32_t target) {
    c.cpu.cycles -= target;
}
void RaiseNmi(Console& c) {
    EnterInterrupt(c, 0x1FFA);
}
void RaiseIrq(Console& c) {
    if (c.cpu.P & 0x04) return;
    EnterInterrupt(c, 0x1FFE);
}

}  // namespace quil
