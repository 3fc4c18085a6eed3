// The picture side of MMC5: CHR registers, nametable mapping with the fill page and ExRAM, and
// the pattern hooks for 8x16 sprites and extended attributes.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

// Maps the first 8 KB of CHR (or CHR RAM), records the nametable arrangement the header set and
// installs the sprite and background pattern hooks.
void Mmc5PowerUpPicture(Console& c);
// $5104-$5107 and $5120-$512B; other addresses are ignored.
void Mmc5WritePictureRegister(Console& c, uint16_t address, uint8_t v);
// $5C00-$5FFF: the ExRAM page (read-only for the CPU in ExRAM mode 3).
uint8_t Mmc5ReadExRam(Console& c, uint16_t address);
void Mmc5WriteExRam(Console& c, uint16_t address, uint8_t v);
// Points nametables 0-3 at the pages recorded in the registers (after a state load).
void Mmc5RebuildNametables(Console& c);

}  // namespace quil
