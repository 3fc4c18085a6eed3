// Taito's mappers: TC0190 (mapper 33), TC0690 with its scanline counter (mapper 48), X1-005
// (mapper 80, and mapper 207 with its nametable select) and X1-017 (mapper 82).
#pragma once

#include "core/console.h"

namespace quil {

void TaitoTc0190PowerUp(Console& c);  // mapper 33
void TaitoTc0690PowerUp(Console& c);  // mapper 48
void TaitoX1005PowerUp(Console& c);   // mapper 80
void Mapper207PowerUp(Console& c);    // mapper 207
void TaitoX1017PowerUp(Console& c);   // mapper 82

// BoardRegisters layout of TC0690 (u8 each).
inline constexpr int kTc0690Latch = 0;  // the written reload value, inverted
inline constexpr int kTc0690Counter = 1;
inline constexpr int kTc0690Reload = 2;  // 1: reload at the next clock
inline constexpr int kTc0690Enabled = 3;

// BoardRegisters layout of X1-005 and mapper 207 (u8 each).
inline constexpr int kX1005RamEnable = 0;  // $A3 opens the 128 bytes at $7F00
inline constexpr int kX1005Chr0 = 1;       // $7EF0 and $7EF1 as written (bit 7 on mapper 207:
inline constexpr int kX1005Chr1 = 2;       // the nametable page of that half)

// BoardRegisters layout of X1-017 (u8 each): $7EF0-$7EF5 at 0-5, $7EF6 at 6.
inline constexpr int kX1017Chr = 0;
inline constexpr int kX1017Control = 6;

}  // namespace quil
