// The Irem G-101 board (mapper 32): two PRG layouts chosen by a mode bit, eight 1 KB CHR pages.
#pragma once

#include "core/console.h"

namespace quil {

void IremG101PowerUp(Console& c);

// BoardRegisters layout (u8 each).
inline constexpr int kG101Mode = 0;  // the last byte written to $9000
inline constexpr int kG101Prg0 = 1;  // the last byte written to $8000

}  // namespace quil
