// MMC1 (mapper 1): four registers loaded one bit at a time through a serial shift register.
#pragma once

#include "core/console.h"

namespace quil {

void Mmc1PowerUp(Console& c);

// Pieces boards built around the MMC1 share (mapper 105 wires its outputs its own way):
// The power-up register values: 16 KB mode with the last bank fixed, every bank 0, no bits
// collected.
void Mmc1ResetRegisters(Console& c);
// The serial port every write to $8000-$FFFF goes through: one bit per write, the register
// chosen by the address taken at the fifth. True when a register was stored or a reset write
// came, so the board must redo its mapping.
bool Mmc1SerialWrite(Console& c, uint16_t address, uint8_t v);
// Mirroring as control bits 0-1 choose it.
void Mmc1MapMirroring(Console& c);

// BoardRegisters layout: seven little-endian u32 fields at these byte offsets.
inline constexpr int kMmc1Control = 0;      // bits 0-1 mirroring, 2 fixed bank, 3 16 KB, 4 CHR 4 KB
inline constexpr int kMmc1Chr0 = 4;         // CHR bank at $0000 (or the 8 KB bank); bit 4 outer PRG
inline constexpr int kMmc1Chr1 = 8;         // CHR bank at $1000 in 4 KB mode
inline constexpr int kMmc1Prg = 12;         // PRG bank, 16 KB units
inline constexpr int kMmc1ShiftCount = 16;  // bits collected so far (0-4)
inline constexpr int kMmc1ShiftValue = 20;  // bits collected so far, first write in bit 0
inline constexpr int kMmc1LastRegister = 24;  // register index (0-3) of the previous write

}  // namespace quil
