// Conversion of one rendered line of palette RAM indices into host pixels or NES colours.
#pragma once

#include <cstdint>

#include "ppu/ppu_state.h"

namespace quil {

// Writes 256 host pixels of the given depth (15, 16, 24, 32; anything else writes nothing),
// applying greyscale (16 and 32 bit) and full colour emphasis (32 bit) from the mask register.
void ConvertLine(const Ppu& p, const uint8_t* line, uint8_t* hostRow, int depth);
// Rewrites the 256 palette RAM indices of a line in place as NES colour indices.
void ConvertLineToColourIndices(const Ppu& p, uint8_t* line);

// Restricts conversion to the portable code even where a vector unit is available, so tests
// and benchmarks can compare both forms (process-wide; the default uses the vector unit).
void UsePortableConversion(bool portable);

}  // namespace quil
