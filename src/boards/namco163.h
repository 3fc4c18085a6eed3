// The Namco 163 board (mapper 19): three switchable 8 KB PRG banks and a fixed last one, eight
// 1 KB pattern pages and four nametables that each show CHR ROM or the console's nametable RAM,
// a 15-bit CPU-cycle interrupt counter, and the sound chip's 128-byte RAM behind $4800/$F800
// (kept in the battery file after the save RAM when the cartridge has a battery).
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

void Namco163PowerUp(Console& c);  // mapper 19

// BoardRegisters layout.
inline constexpr int kN163Chr = 0;             // 8 x u8, $8000-$BFFF (one per $800)
inline constexpr int kN163Nametable = 8;       // 4 x u8, $C000-$DFFF
inline constexpr int kN163Prg8000 = 12;        // u8, $E000: bits 0-5 bank, bit 6 sound off
inline constexpr int kN163PrgA000 = 13;        // u8, $E800: bits 0-5 bank, bits 6-7 no RAM pages
inline constexpr int kN163PrgC000 = 14;        // u8, $F000
inline constexpr int kN163IrqPending = 15;     // u8, 1 while an interrupt awaits acknowledging
inline constexpr int kN163IrqCounter = 16;     // u32: bits 0-14 the counter, bit 15 enable
inline constexpr int kN163SoundAddress = 20;   // u8, $F800
inline constexpr int kN163CycleFraction = 24;  // u32, 16.16 CPU cycles not yet counted

}  // namespace quil
