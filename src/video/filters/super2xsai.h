// Super2xSaI: a 2x magnifier of the 2xSaI family ("scale and interpolate").
//
// Output pixel (2x, 2y) is the source pixel; (2x+1, 2y) and (2x, 2y+1) sit on the midpoints
// towards the right and lower neighbours, and (2x+1, 2y+1) on the centre of the 2x2 block of
// source pixels. Each 2x2 block is classified by its diagonals (pixels of equal colour across
// it); when both diagonals match, the colour that the surrounding ring of eight pixels holds
// less often is the thin line and keeps its diagonal connected. A block centre takes the colour
// of its connected diagonal, or of the three alike pixels around a corner; a midpoint between
// two different colours is blended half and half where a diagonal crosses there or next to a
// corner's odd pixel (so corners round off evenly on both sides), and keeps the pixel's own
// colour along straight edges; where no structure is found the block centre is the average of
// the four.
#pragma once

#include <cstdint>

namespace quil {

// Doubles width x height pixels of depth 32 (0x00RRGGBB), 16 (R5G6B5) or 15 (X1R5G5B5) into
// 2*width x 2*height. Pitches are in bytes. Other depths, non-positive sizes and widths above
// 1024 draw nothing.
void Super2xSaI(const void* src, long srcPitch, int depth, void* dst, long dstPitch, int width,
                int height);

}  // namespace quil
