// Multi-game cartridges: Action 52 (mapper 228) and Camerica's Quattro (mapper 232).
#pragma once

#include "core/console.h"

namespace quil {

void Action52PowerUp(Console& c);  // mapper 228
void QuattroPowerUp(Console& c);   // mapper 232

// BoardRegisters layout of the Quattro board (u8 each).
inline constexpr int kQuattroOuter = 0;  // 64 KB block, bits 3-4 of the $8000-$BFFF write
inline constexpr int kQuattroInner = 1;  // 16 KB bank within it, bits 0-1 of the $C000 write

}  // namespace quil
