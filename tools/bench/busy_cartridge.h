// The benchmarks' built-in cartridge: an NROM program that keeps every part of the console
// busy (a scrolling screen of varied tiles, 64 sprites by OAM DMA each frame, four sound
// channels, a main loop of typical game code).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/console.h"

namespace quil::bench {

// The iNES image: NROM-256, 8 KB CHR ROM, vertical mirroring.
std::vector<uint8_t> BusyCartridge();

// Loads the ROM file, or the built-in cartridge when rom is empty (rom then names it), powers
// up and sets the region; false, with the reason on stderr, when it does not load.
bool LoadBenchCartridge(Console& c, std::string& rom);

}  // namespace quil::bench
