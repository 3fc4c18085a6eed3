// Bandai FCG boards (mappers 16 and 159): eight 1 KB CHR banks, one switched 16 KB PRG bank, a
// 16-bit CPU-cycle counter, and on the LZ93D50 boards a serial EEPROM (24C02 on mapper 16,
// 24C01 on mapper 159) read back through $6000-$7FFF.
#pragma once

#include "core/console.h"

namespace quil {

void BandaiFcgPowerUp(Console& c);  // mappers 16 and 159

// BoardRegisters layout of the Bandai boards.
inline constexpr int kBandaiIrqEnabled = 0;  // u8
inline constexpr int kBandaiEepromRead = 1;  // u8, bit 7 of the last EEPROM control write
inline constexpr int kBandaiCounter = 4;     // u32, 0-$FFFF
inline constexpr int kBandaiLatch = 8;       // u32, 0-$FFFF
inline constexpr int kBandaiEeprom = 12;     // the EEPROM's bus state (8 bytes)

}  // namespace quil
