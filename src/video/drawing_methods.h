// The drawing methods of the display: how a frame reaches the screen, the size of the filter
// buffer each one draws into, which ones read NES colour indices instead of host pixels, the
// method lists of the video options page, and the software point scaler of "Nearest neighbor".
//
//   0 "Default"               the 256x224 picture as it stands, stretched smoothly by the window
//   1 "Nearest neighbor"      point-scaled to n x 256 by n x 224 (n from the back buffer, 1-4)
//   2 "Super2xSaI"            512x448
//   3 "hq2x", "hq3x", "hq4x"  as 1; the filter is picked by the buffer width 512, 768 or 1024
//   4-6 "nes_ntsc (...)"      604x224 from the frame buffer's NES colour indices (no host rows)
//
// The window then stretches the method's output over the picture rectangle.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "video/display_geometry.h"

namespace quil {

// The stored method values (the "Drawing Method" list positions).
inline constexpr int kMethodDefault = 0;
inline constexpr int kMethodNearest = 1;
inline constexpr int kMethodSuper2xSaI = 2;
inline constexpr int kMethodHqx = 3;
inline constexpr int kMethodNtscComposite = 4;
inline constexpr int kMethodNtscSVideo = 5;
inline constexpr int kMethodNtscRgb = 6;
inline constexpr int kDrawingMethodCount = 7;

// A method value that means nothing (below 0, above 6) is drawn as "Default".
inline int KnownDrawingMethod(int method) {
    return method >= 0 && method < kDrawingMethodCount ? method : kMethodDefault;
}

// The method's name in the options ("hq2x" stands for the hqx method in lists that do not
// choose the scale); empty for values outside 0-6.
std::string DrawingMethodName(int method);

// True for the NTSC methods 4-6: the renderer gets no host rows and leaves NES colour indices
// in the frame buffer, which the filter reads.
bool DrawsFromColourIndices(int method);

// The filter buffer for a method and back buffer; {0, 0} for "Default" and unknown methods.
// Methods 1 and 3 use n*256 x n*224 with n = min(backWidth / 256, backHeight / 224) limited
// to 1-4 (a back buffer smaller than the picture still gets the picture at its own size).
PixelSize FilterBufferSize(int method, int backWidth, int backHeight);

// The hqx scale for a filter buffer width: 2, 3 or 4 for 512, 768 or 1024, else 0 (no hqx
// filter fits that width).
int HqxScaleForWidth(int filterWidth);

// The "Drawing Method" list of the windowed options for windowedScale 1-4; the list position is
// the method value. Only "Default" without 32-bit colour or at 256x224.
std::vector<std::string> WindowedDrawingMethods(int windowedScale, bool colour32);

// The "Drawing Method" list of the full-screen options for a display mode.
std::vector<std::string> FullscreenDrawingMethods(int width, int height, bool colour32);

// Method 1: fills dstWidth x dstHeight pixels, each taken from source row (y * stepY) >> 16 and
// column (x * stepX) >> 16, with stepX = trunc(srcWidth / dstWidth * 65536) and stepY likewise
// (single precision). Pitches are in bytes; pixels are copied as 32-bit values.
void PointScale(const uint32_t* src, long srcPitch, int srcWidth, int srcHeight, uint32_t* dst,
                long dstPitch, int dstWidth, int dstHeight);

}  // namespace quil
