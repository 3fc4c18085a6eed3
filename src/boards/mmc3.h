// MMC3 (mapper 4): eight bank registers behind a bank select, a mirroring register and a
// scanline counter that raises an interrupt, clocked one eighth into each line. The same chip
// serves MMC6 (mapper 4 submapper 1, with 1 KB of RAM at $7000), TxSROM (mapper 118: CHR bank
// bit 7 chooses each nametable) and TQROM (mapper 119: CHR bank bit 6 chooses 8 KB of CHR RAM).
#pragma once

#include "core/console.h"

namespace quil {

// Maps the power-up banks and installs the write handler and the scanline counter's hook.
// Mappers 4, 118 and 119.
void Mmc3PowerUp(Console& c);

// BoardRegisters layout: R0-R7 as bytes, then little-endian u32 fields at these byte offsets.
inline constexpr int kMmc3Banks = 0;       // R0-R7, one byte each
inline constexpr int kMmc3BankSelect = 8;  // the whole byte last written to $8000
inline constexpr int kMmc3IrqCounter = 12;
inline constexpr int kMmc3IrqLatch = 16;
inline constexpr int kMmc3IrqEnabled = 20;    // 0 or 1
inline constexpr int kMmc3JustReloaded = 24;  // 1 from a reload until the next counter clock
inline constexpr int kMmc6Protect = 28;       // MMC6: the last value written to $A001

}  // namespace quil
