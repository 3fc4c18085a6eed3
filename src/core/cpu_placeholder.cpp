// TEMPORARY stand-in for the CPU so the picture unit links on its own branch; removed at merge.
// Interrupt entry does what the real one does to the registers (push PC and P, jump through the
// vector); RunCycles only consumes the target.
#include "core/cpu.h"

namespace quil {

namespace {

void Push(Console& c, uint8_t value) {
    c.ram[0x100 | c.cpu.S] = value;
    c.cpu.S = static_cast<uint8_t>(c.cpu.S - 1);
}

void Interrupt(Console& c, uint32_t vector) {
    Push(c, static_cast<uint8_t>(c.cpu.PC >> 8));
    Push(c, static_cast<uint8_t>(c.cpu.PC));
    Push(c, static_cast<uint8_t>(c.cpu.P & 0xEF));
    c.cpu.P |= 0x04;
    const uint8_t* w7 = c.bankTable[7];
    c.cpu.PC = static_cast<uint32_t>(w7[vector & 0x1FFF] | w7[(vector + 1) & 0x1FFF] << 8);
    c.cpu.cycles += 7 << 16;
}

}  // namespace

void RunCycles(Console& c, int32_t target) {
    if (c.cpu.cycles < target) c.cpu.cycles = target;
    c.cpu.cycles -= target;
}
void RaiseNmi(Console& c) {
    Interrupt(c, 0xFFFA);
}
void RaiseIrq(Console& c) {
    if (!(c.cpu.P & 0x04)) Interrupt(c, 0xFFFE);
}

}  // namespace quil
