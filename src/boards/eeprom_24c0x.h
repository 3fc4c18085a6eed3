// The serial EEPROMs of Bandai's boards: 24C02 (256 bytes, addressed by a device byte and a word
// byte) and 24C01 (128 bytes, one byte with a 7-bit address and the direction). Their contents
// are the first bytes of the save RAM, so the battery file and save states keep them; the bus
// state lives in the board's register block from a board-chosen offset.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

inline constexpr int kEepromStateBytes = 8;
enum class EepromKind : uint8_t { k24C01 = 1, k24C02 = 2 };

// Clears the bus state (the contents stay).
void ResetEeprom(Console& c, int base, EepromKind kind);
// The game drives the clock and data lines.
void DriveEeprom(Console& c, int base, bool scl, bool sda);
// The data line as the chip drives it (true: released, reads as 1).
bool EepromOutput(const Console& c, int base);

}  // namespace quil
