// The Namco 108 family (mappers 206, 76, 88, 95, 154): the bank registers of an MMC3 without its
// modes, mirroring register or counter. A bank select at even $8000-$9FFE and the data at odd
// $8001-$9FFF; $C000-$FFFF shows the last 16 KB. The boards differ in their CHR wiring:
//   206 (Namco 118/DxROM)  R0-R1 2 KB at $0000/$0800, R2-R5 1 KB at $1000-$1FFF
//   76  (Namco 3446)       R2-R5 2 KB at $0000, $0800, $1000, $1800
//   88  (Namco 3443)       as 206, with R0-R1 in the first 64 KB and R2-R5 in the second
//   154 (Namco 3453)       as 88, and bit 6 of any $8000-$FFFF write picks the single screen
//   95  (Namco 3425)       as 206, with bit 5 of R0 / R1 choosing the nametable of the top /
//                          bottom half
#pragma once

#include "core/console.h"

namespace quil {

void Namco108PowerUp(Console& c);  // mappers 76, 88, 95, 154, 206

// BoardRegisters layout: R0-R7 one byte each at 0-7, then the last bank select (u32) at 8.
inline constexpr int kNamco108Banks = 0;
inline constexpr int kNamco108Select = 8;

}  // namespace quil
