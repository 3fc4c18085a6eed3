// The 6502 core (no decimal mode): opcode table, cycle counting and interrupt entry.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

inline constexpr int32_t kCycle = 1 << 16;  // one CPU cycle in 16.16 fixed point

// Runs whole instructions (at least one) until cycles >= target, then subtracts target so the
// overshoot carries into the next call. The caller that owns the slice applies the RAM cheats.
void RunCycles(Console& c, int32_t target);
// Executes one instruction at PC (no cheat step); used by traces and the raw-image runner.
void StepInstruction(Console& c);
// Calls the routine at address as a JSR from $1A87 and runs until it returns to $1A88.
// maxInstructions bounds a routine that never returns (0 = no bound); returns false when hit.
bool RunSubroutine(Console& c, uint16_t address, uint64_t maxInstructions = 0);
void RaiseNmi(Console& c);
// Scanline model: enters the interrupt at once, or is lost when I is set. Cycle-accurate
// model: holds the IRQ line until the CPU takes an interrupt.
void RaiseIrq(Console& c);

// Instruction length in bytes and a disassembly of the instruction at PC (for traces).
int InstructionLength(uint8_t opcode);
const char* OpcodeMnemonic(uint8_t opcode);

}  // namespace quil
