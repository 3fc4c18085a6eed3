// NES-EVENT (mapper 105, Nintendo World Championships 1990): an MMC1 whose CHR register drives
// an outer PRG selection between two 128 KB chips and a 30-bit countdown timer that raises an
// IRQ when the game's time is up. The game draws the time left itself.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

void NesEventPowerUp(Console& c);  // mapper 105

// The timer's length for a DIP switch setting (0-15) in CPU cycles: 2^29 cycles (5 minutes
// 0 seconds on an NTSC console) plus 2^25 (about 18.7 seconds) per step.
uint32_t NesEventTimerCycles(uint32_t dip);

// BoardRegisters layout: the MMC1's fields (see mmc1.h) at offsets 0-27, then these.
inline constexpr int kEventUnlock = 28;      // u8: 0 locked, 1 timer bit seen clear, 2 unlocked
inline constexpr int kEventIrqPending = 29;  // u8: the time is up and not yet acknowledged
inline constexpr int kEventPhase = 30;       // u8: fraction of a CPU cycle carried between lines
inline constexpr int kEventDip = 31;         // u8: the DIP switches, 0-15 (0 at power-up)
inline constexpr int kEventCounter = 32;     // u32: CPU cycles counted since the timer started

}  // namespace quil
