// Power-up mappings, bank switches and the mirroring code shared by the boards.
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
// 8 KB banks 0 and 1 at $8000 and $A000, the last two at $C000 and $E000.
void MapFirstTwoAndLastTwoPrg8k(Console& c);
// A game's PRG switch (window 4-7 as in the bank table), bracketed so that ROM-patch cheats
// follow the banks.
void SwitchPrg8k(Console& c, int window, uint32_t bank);
void SwitchPrg16k(Console& c, int window, uint32_t bank);
void SwitchPrg32k(Console& c, uint32_t bank);
// Pattern page (0-7) = 1 KB block of the CHR RAM (wrapped by its size), raw and pixel form.
void MapChrRamPage(Console& c, int page, uint32_t block);
// Eight consecutive 1 KB blocks of CHR RAM from block 8 x bank as pattern pages 0-7.
void MapChrRam8k(Console& c, uint32_t bank);
// Boards with more than 8 KB of CHR RAM: allocates it (zeroed, with its pixel form) at `bytes`
// unless it already has that size, and marks pattern memory as RAM.
void EnsureChrRam(Console& c, uint32_t bytes);

// Nametable slot (0-3, and its mirror at $3000) = CIRAM page (0 or 1): for boards whose bank
// numbers drive the nametable address line. Nothing changes on a four-screen cartridge.
void MapCiramPage(Console& c, int slot, uint32_t page);
// The two-bit mirroring code of these boards: 0 vertical, 1 horizontal, 2 single lower page,
// 3 single upper page.
void SetMirroringFromCode(Console& c, uint32_t code);

// CPU cycles in one scanline, in whole cycles: what counters clocked by the CPU advance by at
// each call of a scanline hook.
inline int32_t CpuCyclesPerScanline(const Console& c) {
    return c.cart.region == 1 ? 106 : 114;
}

// Mirroring mode of boards that point the nametable pages (entries 8-15) themselves.
inline constexpr int kMirrorBoardPages = 4;

}  // namespace quil
