// Konami VRC3 (mapper 73): one switched 16 KB PRG bank, CHR RAM and a CPU-cycle counter that
// counts up from a 16-bit latch (or in its low 8 bits only).
#pragma once

#include "core/console.h"

namespace quil {

void Vrc3PowerUp(Console& c);  // mapper 73

// BoardRegisters layout of VRC3.
inline constexpr int kVrc3Latch = 0;    // u32, 16 bits written a nibble at a time
inline constexpr int kVrc3Counter = 4;  // u32
inline constexpr int kVrc3Control = 8;  // u8: bit 0 enable after acknowledge, bit 1 enable,
                                        // bit 2 eight-bit mode

}  // namespace quil
