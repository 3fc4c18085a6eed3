// The drawing methods of the display: how a frame reaches the screen, the size of the filter
// buffer each one draws into, the method lists of the video options page, and the software
// point scaler of "Nearest neighbor".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quil {

enum class DrawingMethod : int {
    Default = 0,          // the 256x224 picture stretched with linear filtering, no filter buffer
    NearestNeighbor = 1,  // PointScale into n*256 x n*224
    Super2xSaI = 2,       // Super2xSaI into 512x448
    Hqx = 3,              // hq2x, hq3x or hq4x into n*256 x n*224
    NtscComposite = 4,    // nes_ntsc composite into 604x224
    NtscSvideo = 5,       // nes_ntsc s-video into 604x224
    NtscRgb = 6,          // nes_ntsc RGB into 604x224
};

inline constexpr int kDrawingMethodCount = 7;

// The visible picture: rows 8-231 of the 256x240 render buffer.
inline constexpr int kPictureWidth = 256;
inline constexpr int kPictureHeight = 224;
inline constexpr int kPictureFirstRow = 8;

// The method's name in the options ("hq2x" stands for the hqx method in lists that do not
// choose the scale); empty for values outside 0-6.
std::string DrawingMethodName(int method);

struct BufferSize {
    int width = 0;
    int height = 0;
};

// The filter buffer for a method and back buffer; {0, 0} for "Default" and unknown methods.
// Methods 1 and 3 use n*256 x n*224 with n = min(backWidth / 256, backHeight / 224) limited
// to 4 (n may be 0 for a back buffer smaller than the picture).
BufferSize FilterBufferSize(int method, int backWidth, int backHeight);

// The hqx scale for a filter buffer width: 2, 3 or 4 for 512, 768 or 1024, else 0 (no filter
// runs for any other width).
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
