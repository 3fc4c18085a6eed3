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
// Allocates bytes of CHR RAM (zeroed, with its pixel form) unless the image already has CHR RAM;
// maps nothing. For boards that bank more than 8 KB of it, or CHR RAM beside CHR ROM.
void AllocateChrRam(Console& c, uint32_t bytes);
// Pattern page (0-7) = 1 KB bank of the CHR RAM, wrapped by its size (allocating 8 KB first
// when there is none). Unlike MapChrRam this leaves $2007 writes to CHR ROM pages refused.
void MapChrRam1k(Console& c, int page, uint32_t bank);
// The CHR RAM size a board should carry: the NES 2.0 header's when it gives one (capped at
// 32 KB), else 8 KB.
uint32_t ChrRamSizeFor(const Console& c);
// Boards whose interrupt counter watches the picture unit's pattern fetches, like MMC3: the
// frame loop calls their scanline hook one eighth into the line.
bool BoardClocksMidLine(uint32_t mapper);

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
