// Tengen RAMBO-1 (mapper 64): an MMC3 relative with three switchable 8 KB PRG windows, an all-1 KB
// CHR mode, and an interrupt counter clocked by scanlines or by every fourth CPU cycle.
#pragma once

#include "core/console.h"

namespace quil {

void Rambo1PowerUp(Console& c);

// BoardRegisters layout: R0-R15 one byte each at 0-15 (R0-R9 and R15 used), then u32 fields.
inline constexpr int kRambo1Banks = 0;
inline constexpr int kRambo1Select = 16;         // the last value written to $8000
inline constexpr int kRambo1IrqCounter = 20;     // nine bits: a reload may set latch + 1
inline constexpr int kRambo1IrqLatch = 24;       // $C000
inline constexpr int kRambo1IrqEnabled = 28;     // 0 or 1
inline constexpr int kRambo1IrqReload = 32;      // 1 from a $C001 write until the next clock
inline constexpr int kRambo1IrqCycleMode = 36;   // $C001 bit 0: 1 = CPU cycles / 4, 0 = scanlines
inline constexpr int kRambo1CycleFraction = 40;  // CPU cycles (16.16) not yet counted in 4s

}  // namespace quil
