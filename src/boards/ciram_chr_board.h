// Mapper 218 (Magic Floor): no CHR memory on the cartridge; the console's 2 KB of nametable RAM
// serves as pattern memory too, its A10 line wired to one of PPU A10-A13 as the header says.
#pragma once

#include "core/console.h"

namespace quil {

void CiramChrPowerUp(Console& c);  // mapper 218

// The 1 KB half of the console RAM that PPU address (0-$3FFF) reaches: vertical bit alone
// wires A10, neither bit A11, four-screen bit alone A12 (one screen, lower), both A13 (upper).
uint32_t CiramHalf(const Console& c, uint32_t address);

}  // namespace quil
