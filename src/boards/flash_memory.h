// The PRG flash of self-flashing homebrew boards (an SST39SF-style chip): the unlock sequence,
// byte programming and sector/chip erase, written into the PRG image itself.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

// One CPU write that reaches the flash. `address` is the flash address the board decodes (its
// bank bits above the CPU's address bits); the command state is the byte at `stateOffset` of the
// register block. Programming can only clear bits, as on the chip.
void WriteFlash(Console& c, int stateOffset, uint32_t address, uint8_t v);

}  // namespace quil
