// A synthetic NES-like frame for the filter benchmarks and their sample pictures: text, thin
// diagonal lines, a circle, a sprite, colour bars, fine stripes, a dither, bricks and a hill.
#pragma once

#include <array>
#include <cstdint>

namespace quil {

// 240 rows of 256 NES colour indices (the frame buffer's form for the NTSC filter).
using IndexFrame = std::array<std::array<uint8_t, 256>, 240>;

IndexFrame MakeSyntheticFrame();

}  // namespace quil
