// The mapper 75 board (Konami VRC1) and the mapper 85 board (Konami VRC7 with the
// registers of its FM sound).
#pragma once

#include "core/console.h"

namespace quil {

void Mapper75PowerUp(Console& c);
void Mapper85PowerUp(Console& c);

// BoardRegisters layout of the mapper 75 board (u8 each).
inline constexpr int kMapper75Control = 0;  // the last byte written to $9000
inline constexpr int kMapper75Chr0Low = 1;
inline constexpr int kMapper75Chr1Low = 2;

// BoardRegisters layout of the mapper 85 board: the interrupt counter at 0 (control 0, latch 4,
// counter 8, all u32), then the VRC7 sound: the selected register (u8) and registers $00-$3F.
inline constexpr int kMapper85IrqBase = 0;
inline constexpr int kMapper85SoundAddress = 12;
inline constexpr int kMapper85SoundRegisters = 16;

}  // namespace quil
