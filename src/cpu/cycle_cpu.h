// The cycle-stepped CPU core of the cycle-accurate model: the 2A03 without decimal mode, every
// bus access of every instruction in its order (dummy reads, the double write of read-modify-
// write instructions), all 256 opcodes as the chip runs them, interrupts polled on the second-
// to-last cycle of each instruction, OAM and DMC DMA stealing cycles on read cycles, and open
// bus. What each opcode does to the registers is shared with the scanline core.
//
// Left out: the analogue effects behind the unstable opcodes (ANE and LXA use the commonly
// documented constant; SHA/SHX/SHY/TAS ignore a DMA landing inside them).
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

// Runs one instruction (or the interrupt entry that is due, or one idle cycle of a halted CPU).
void RunCycleInstruction(Console& c);
// The seven cycles of the reset sequence: two reads of PC, three stack reads, the vector. The
// registers are left as the caller set them.
void RunResetSequence(Console& c);
// $4014 in the cycle-accurate model: OAM DMA from page value at the next read cycle.
void WriteOamDma(Console& c, uint16_t address, uint8_t value);

}  // namespace quil
