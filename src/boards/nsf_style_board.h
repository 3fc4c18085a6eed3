// The homebrew "NSF-style" board (mapper 31): eight 4 KB PRG banks at $8000-$FFFF, chosen by
// writes to $5FF8-$5FFF as an NSF player banks, and 8 KB of CHR RAM (or 8 KB CHR ROM).
#pragma once

#include "core/console.h"

namespace quil {

void NsfStyleBoardPowerUp(Console& c);  // mapper 31

// BoardRegisters layout: u8 at offset n = the 4 KB bank shown at $8000 + n * $1000 (n = 0-7).
inline constexpr int kNsfStyleBanks = 0;

}  // namespace quil
