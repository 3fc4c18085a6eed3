// The benchmarks' built-in cartridge: an NROM program that keeps every part of the console
// busy (a scrolling screen of varied tiles, 64 sprites by OAM DMA each frame, four sound
// channels, a main loop of typical game code).
#pragma once

#include <cstdint>
#include <vector>

namespace quil::bench {

// The iNES image: NROM-256, 8 KB CHR ROM, vertical mirroring.
std::vector<uint8_t> BusyCartridge();

}  // namespace quil::bench
