// Jaleco SS88006 (mapper 18): three 8 KB PRG banks and eight 1 KB CHR banks, each written a
// nibble at a time, and a CPU-cycle counter of 4, 8, 12 or 16 bits.
#pragma once

#include "core/console.h"

namespace quil {

void JalecoSs88006PowerUp(Console& c);  // mapper 18

// BoardRegisters layout of SS88006.
inline constexpr int kSs88006Prg = 0;       // u8 x 3, $8000, $A000, $C000
inline constexpr int kSs88006Chr = 3;       // u8 x 8, pattern pages 0-7
inline constexpr int kSs88006Reload = 12;   // u32, 16 bits written a nibble at a time
inline constexpr int kSs88006Counter = 16;  // u32
inline constexpr int kSs88006Control = 20;  // u8: bit 0 run, bits 1-3 counter width

}  // namespace quil
