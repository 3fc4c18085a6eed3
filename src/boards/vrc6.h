// The Konami VRC6 boards (mappers 24 and 26): PRG and CHR switching, the scanline interrupt and
// the registers of the two pulse channels and the sawtooth that the sound unit plays.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

void Vrc6aPowerUp(Console& c);  // mapper 24
void Vrc6bPowerUp(Console& c);  // mapper 26

// Mapper 26 swaps address lines 0 and 1.
uint16_t Vrc6bAddress(uint16_t a);

// BoardRegisters layout: the interrupt counter (control 0, latch 4, counter 8, all u32), then the
// three sound channels as the sound unit keeps them: pulse 1 at 12 (registers u32 = $9000-$9002,
// phase u32), pulse 2 at 20 (registers = $A000-$A002, phase), sawtooth at 28 (registers u32 =
// $B000-$B002, accumulator u32, step u32, countdown f32).
inline constexpr int kVrc6IrqBase = 0;
inline constexpr int kVrc6Pulse1 = 12;
inline constexpr int kVrc6Pulse2 = 20;
inline constexpr int kVrc6Saw = 28;
inline constexpr int kVrc6BlockSize = 44;

// The sound channels travel with the register block: copies the sound unit's VRC6 channels into
// it (the scanline hook does this every line), and back after a state load.
void StoreVrc6Channels(Console& c);
void LoadVrc6Channels(Console& c);

}  // namespace quil
