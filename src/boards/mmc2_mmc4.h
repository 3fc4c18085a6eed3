// MMC2 and MMC4: PRG banking plus two CHR latches that the picture unit flips when it fetches
// tile $FD or $FE, so each half of the pattern space switches between two 4 KB banks by itself.
#pragma once

#include "core/console.h"

namespace quil {

void Mmc2PowerUp(Console& c);  // mapper 9: 8 KB PRG at $8000
void Mmc4PowerUp(Console& c);  // mapper 10: 16 KB PRG at $8000

// BoardRegisters layout of both boards (bytes). A latch holds $FD or $FE; the CHR registers are
// 4 KB bank numbers, the first pair for half $0000 and the second for half $1000.
inline constexpr int kLatchBoardLatch0 = 0;
inline constexpr int kLatchBoardLatch1 = 1;
inline constexpr int kLatchBoardChr0Fd = 2;  // written at $B000
inline constexpr int kLatchBoardChr0Fe = 3;  // $C000
inline constexpr int kLatchBoardChr1Fd = 4;  // $D000
inline constexpr int kLatchBoardChr1Fe = 5;  // $E000

}  // namespace quil
