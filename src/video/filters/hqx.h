// The hqx magnifiers (2x, 3x, 4x) for 32-bit 0x00RRGGBB pixels.
//
// Each source pixel is compared with its eight neighbours by their distance in YUV (similar
// when |dY| <= 48, |dU| <= 7 and |dV| <= 6). From the pattern of similar and dissimilar
// neighbours each of the pixel's four corners is either kept or cut along a line, and the
// cut-off part takes the colour of the neighbours across the edge: a convex corner whose two
// side neighbours are alike is cut through the middle of its sides (a 45 degree edge), a
// corner where the edge runs on along a side is cut by a long shallow line, and a corner
// where three colours meet, or a corner of a lone pixel, is rounded a little. The output
// sub-pixels receive the cut area that covers them, so thin diagonal lines come out as smooth
// diagonals and flat areas and straight edges stay as they are.
#pragma once

#include <cstdint>

namespace quil {

// Kept for the display's call sequence (init before every blit, free when a cartridge starts):
// the filters need no run-time tables or buffers of their own, so both do nothing.
void hqxInit();
void hqxFree();

// Packed rows: the source pitch is width * 4 bytes, the destination pitch scale * width * 4.
void hq2x_32(const uint32_t* src, uint32_t* dst, int width, int height);
void hq3x_32(const uint32_t* src, uint32_t* dst, int width, int height);
void hq4x_32(const uint32_t* src, uint32_t* dst, int width, int height);

// The same with pitches in bytes (a locked surface, or rows 8-231 of the render buffer).
// scale is 2, 3 or 4; other scales, non-positive sizes and widths above 1024 draw nothing.
void HqxScale(int scale, const uint32_t* src, long srcPitch, uint32_t* dst, long dstPitch,
              int width, int height);

}  // namespace quil
