// Instruction traces in the column layout of nestest.log.
#pragma once

#include <cstdint>
#include <string>

#include "core/console.h"

namespace quil {

// One line for the instruction at PC, before it runs; bytes are read through the bank windows
// so tracing never triggers a register read:
// "C000  4C F5 C5  JMP $C5F5                       A:00 X:00 Y:00 P:24 SP:FD CYC:7"
// Opcodes outside the official set carry a '*' before the mnemonic, as nestest.log marks them.
std::string FormatTraceLine(const Console& c, int64_t cycle);

// Moves the whole cycles of the 16.16 counter into a 64-bit total, keeping the fraction, so a
// long instruction-by-instruction run never overflows the counter.
inline void DrainCycles(Console& c, int64_t& total) {
    total += c.cpu.cycles >> 16;
    c.cpu.cycles &= 0xFFFF;
}

}  // namespace quil
