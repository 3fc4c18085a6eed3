// More discrete-logic boards: one latch (at $8000-$FFFF or at $6000-$7FFF) that selects whole
// PRG and CHR banks, sometimes a mirroring bit; no counters.
#pragma once

#include "core/console.h"

namespace quil {

void CpromPowerUp(Console& c);       // mapper 13, 16 KB CHR RAM
void JalecoJf17PowerUp(Console& c);  // mapper 72
void Irem77PowerUp(Console& c);      // mapper 77, CHR ROM and RAM side by side, four screens
void Mapper78PowerUp(Console& c);    // mapper 78, Irem (Holy Diver) and Jaleco JF-16 wirings
void JalecoJf13PowerUp(Console& c);  // mapper 86
void Mapper87PowerUp(Console& c);    // mapper 87
void Sunsoft2MPowerUp(Console& c);   // mapper 89
void JalecoJf19PowerUp(Console& c);  // mapper 92
void Sunsoft2PowerUp(Console& c);    // mapper 93
void Un1romPowerUp(Console& c);      // mapper 94
void IremTamS1PowerUp(Console& c);   // mapper 97
void JalecoJf11PowerUp(Console& c);  // mapper 140
void Mapper180PowerUp(Console& c);   // mapper 180
void Sunsoft1PowerUp(Console& c);    // mapper 184
void Mapper185PowerUp(Console& c);   // mapper 185, CHR enabled or cut off by the latch

// BoardRegisters byte 0 (u8): the latch as last written, for the boards whose pattern pages or
// mirroring a state cannot restore by itself (mappers 13, 77 and 78).
inline constexpr int kLatchValue = 0;

// Mapper 78 wiring: the Irem board of Holy Diver (mirroring horizontal/vertical) for submapper
// 3, and for an iNES 1.0 header with the four-screen bit set (dumps mark that board so);
// otherwise the Jaleco JF-16 board (one screen, lower or upper).
bool Mapper78IsHolyDiver(const Console& c);

}  // namespace quil
