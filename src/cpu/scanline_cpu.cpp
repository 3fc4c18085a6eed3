#include "cpu/cpu.h"
#include "cpu/scanline_access.h"
#include "cpu/scanline_opcodes.h"

namespace quil {

using namespace cpu;

void StepInstruction(Console& c) {
    const uint8_t opcode = FetchByte(c);
    kOpcodeTable[opcode](c);
}

void RunCycles(Console& c, int32_t target) {
    do {
        const uint8_t opcode = FetchByte(c);
        kOpcodeTable[opcode](c);
    } while (c.cpu.cycles < target);
    c.cpu.cycles -= target;
}

bool RunSubroutine(Console& c, uint16_t address, uint64_t maxInstructions) {
    // As if a JSR at $1A85 had called the routine: its final RTS lands on $1A88.
    Push(c, 0x1A);
    Push(c, 0x87);
    c.cpu.PC = address;
    for (uint64_t n = 0; c.cpu.PC != 0x1A88; ++n) {
        if (maxInstructions != 0 && n == maxInstructions) return false;
        StepInstruction(c);
    }
    return true;
}

void RaiseNmi(Console& c) {
    EnterInterrupt(c, kNmiVector, c.cpu.P & ~kFlagB);
}

void RaiseIrq(Console& c) {
    // The cycle-accurate model holds the request on its IRQ line until an interrupt is taken.
    if (c.model == TimingModel::kCycleAccurate) {
        c.clock.irqLines |= kIrqRequest;
        return;
    }
    // There is no pending line: a request while I is set is simply lost.
    if (c.cpu.P & kFlagI) return;
    EnterInterrupt(c, kIrqVector, c.cpu.P & ~kFlagB);
}

}  // namespace quil
