// Power-up mappings and the mirroring code shared by the Konami, Sunsoft and Irem boards.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

// The first 8 KB of CHR ROM, or the CHR RAM when the image has none.
void MapFirstChrOrChrRam(Console& c);
// All four PRG windows = the last 32 KB of the ROM.
void MapLastPrg32k(Console& c);
// $8000 = 16 KB bank 0, $C000 = the last 16 KB bank.
void MapFirstAndLastPrg16k(Console& c);
// Pattern page (0-7) = 1 KB block of the CHR RAM (wrapped to its 8 KB), raw and pixel form.
void MapChrRamPage(Console& c, int page, uint32_t block);
// Nametable slot (0-3, and its mirror at $3000) = CIRAM page (0 or 1): for boards whose bank
// numbers drive the nametable address line. Nothing changes on a four-screen cartridge.
void MapCiramPage(Console& c, int slot, uint32_t page);
// The two-bit mirroring code of these boards: 0 vertical, 1 horizontal, 2 single lower page,
// 3 single upper page.
void SetMirroringFromCode(Console& c, uint32_t code);

}  // namespace quil
