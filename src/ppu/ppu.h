// Picture unit registers, video memory and the per-scanline step.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

void WritePpuRegister(Console& c, uint16_t address, uint8_t value);  // $2000-$3FFF and $4014
uint8_t ReadPpuRegister(Console& c, uint16_t address);
void SetMirroring(Console& c, int mode);
void UpdatePatternPixels(Console& c, uint32_t address, uint8_t value);
// Decodes chrBanks x 8 KB of CHR ROM from cart.chr into cart.chrCache (sized by the caller).
void DecodeChrRom(Console& c, uint32_t count8k);
void EndScanline(Console& c, bool isPal);
void ResetPpu(Console& c, int mirroringMode);
// Repoints pattern page `page` (0-7) at 1 KB CHR ROM bank `bank`, raw and pixel form together.
void MapChrPage(Console& c, int page, uint8_t* raw, uint8_t* pixels);

}  // namespace quil
