// The scanline renderer: background, sprites and host pixel conversion of one visible line.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

// Draws the current scanline (0-239) into the frame buffer; with hostRow converts it to host
// pixels of the given depth (15, 16, 24, 32; 0 writes nothing). Without hostRow the frame
// buffer row is rewritten as NES colour indices.
void RenderScanline(Console& c, uint8_t* hostRow, int depth);

}  // namespace quil
