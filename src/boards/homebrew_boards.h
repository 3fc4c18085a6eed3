// Boards of today's homebrew: Action 53 (mapper 28), UNROM 512 (mapper 30) and GTROM
// (mapper 111). All three carry 32 KB of CHR RAM; the last two can rewrite their PRG flash.
#pragma once

#include "core/console.h"

namespace quil {

void Action53PowerUp(Console& c);  // mapper 28
void Unrom512PowerUp(Console& c);  // mapper 30
void GtromPowerUp(Console& c);     // mapper 111

// BoardRegisters layout of Action 53 (u8 each).
inline constexpr int kAction53Select = 0;  // register chosen at $5000: $00, $01, $80 or $81
inline constexpr int kAction53Chr = 1;     // $00: 8 KB CHR RAM bank
inline constexpr int kAction53Inner = 2;   // $01: inner 16 KB PRG bank
inline constexpr int kAction53Mode = 3;    // $80: mirroring, PRG bank mode, game size
inline constexpr int kAction53Outer = 4;   // $81: outer 32 KB PRG bank

// BoardRegisters layout of UNROM 512 and GTROM (u8 each).
inline constexpr int kHomebrewLatch = 0;       // the bank register as last written
inline constexpr int kHomebrewFlashState = 1;  // command state of the PRG flash

}  // namespace quil
