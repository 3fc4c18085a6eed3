// The discrete-logic boards: one or two latches that select whole PRG and CHR banks.
#pragma once

#include "core/console.h"

namespace quil {

// Power-up handlers, chosen by SelectBoard.
void NromPowerUp(Console& c);         // mapper 0
void UnromPowerUp(Console& c);        // mapper 2
void CnromPowerUp(Console& c);        // mapper 3
void AoromPowerUp(Console& c);        // mapper 7
void Mapper8PowerUp(Console& c);      // mapper 8
void ColorDreamsPowerUp(Console& c);  // mapper 11
void Nina1PowerUp(Console& c);        // mapper 34
void GnromPowerUp(Console& c);        // mapper 66
void Mapper70PowerUp(Console& c);     // mappers 70 and 152
void CamericaPowerUp(Console& c);     // mapper 71
void Mapper79PowerUp(Console& c);     // mapper 79
void Mapper113PowerUp(Console& c);    // mapper 113
void Mapper225PowerUp(Console& c);    // mapper 225
void Mapper234PowerUp(Console& c);    // mapper 234

// BoardRegisters layout of the mapper 234 board.
inline constexpr int kMapper234Outer = 0;
inline constexpr int kMapper234Inner = 1;

}  // namespace quil
