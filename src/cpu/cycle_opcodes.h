// The handler table of the cycle-stepped CPU core, built from the hardware opcode table.
#pragma once

#include <array>

#include "core/console.h"

namespace quil::cpu::cycle {

// A handler runs one instruction whose opcode byte has been fetched, one bus cycle at a time.
using OpcodeHandler = void (*)(Console&);

extern const std::array<OpcodeHandler, 256> kCycleOpcodeTable;

// The seven-cycle interrupt sequence after the opcode (BRK, whose padding byte has been
// fetched) or in place of one (IRQ, NMI): pushes PC and P, then reads the vector, which an NMI
// detected by then turns into the NMI vector (the hijacking of BRK and IRQ).
void EnterInterrupt(Console& c, bool brk);

}  // namespace quil::cpu::cycle
