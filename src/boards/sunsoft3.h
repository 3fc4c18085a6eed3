// Sunsoft-3 (mapper 67): 2 KB CHR pages, one switched 16 KB PRG bank and a 16-bit counter that
// runs down on CPU cycles.
#pragma once

#include "core/console.h"

namespace quil {

void Sunsoft3PowerUp(Console& c);  // mapper 67

// BoardRegisters layout of Sunsoft-3.
inline constexpr int kSunsoft3Enabled = 0;  // u8, the counter runs
inline constexpr int kSunsoft3Toggle = 1;   // u8, 0: the next $C800 write is the high byte
inline constexpr int kSunsoft3Counter = 4;  // u32, 0-$FFFF

}  // namespace quil
