// Power-up and reset of the console around the loaded cartridge.
#pragma once

#include "core/console.h"

namespace quil {

inline constexpr int kReset = 0;
inline constexpr int kPowerUp = 1;

// mode 1 = power-up after a load (RAM cleared, battery RAM read), 0 = reset.
void PowerUp(Console& c, int mode);

}  // namespace quil
