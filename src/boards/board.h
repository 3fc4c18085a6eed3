// Board framework: selection by mapper number and the bank arithmetic every board uses.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

// The power-up handler of the board for a mapper number, or null when unsupported.
ConsoleHook SelectBoard(uint32_t mapper);
// The board name shown by the ROM browser, or null.
const char* BoardNameForMapper(uint32_t mapper);

// Maps the 8 KB CHR RAM (allocated zeroed on first use) and its pixel form as pages 0-7.
void MapChrRam(Console& c);

// PRG: bank numbers are reduced by the unit's mask and then wrapped by the real bank count,
// so a window never points outside the image. These do not bracket cheat patches.
void MapPrg8k(Console& c, int window, uint32_t bank);   // window 4-7
void MapPrg16k(Console& c, int window, uint32_t bank);  // window 4 or 6
void MapPrg32k(Console& c, uint32_t bank);
uint32_t LastPrg16k(const Console& c);
uint32_t LastPrg8k(const Console& c);
// CHR ROM (no effect without CHR ROM): page 0-7 in 1 KB units.
void MapChr1k(Console& c, int page, uint32_t bank);
void MapChr2k(Console& c, int page, uint32_t bank);
void MapChr4k(Console& c, int page, uint32_t bank);
void MapChr8k(Console& c, uint32_t bank);
// Installs handler on every CPU address in [first, last].
void InstallWriteHandler(Console& c, uint32_t first, uint32_t last, WriteHandler handler);
void InstallReadHandler(Console& c, uint32_t first, uint32_t last, ReadHandler handler);

}  // namespace quil
