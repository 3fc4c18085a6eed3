// The drawing methods: how a finished frame becomes the picture handed to the window. Each
// method has an entry here; a filter plugs in by filling its entry's run function.
//
//   0 "Default"           the 256x224 picture, stretched smoothly by the window
//   1 "Nearest neighbor"  point-scaled to n x 256 by n x 224 (n from the back buffer, 1-4)
//   2 "Super2xSaI"        512x448
//   3 "hq2x/hq3x/hq4x"    as 1; the filter is picked by the buffer width 512, 768 or 1024
//   4-6 "nes_ntsc"        604x224 from the frame buffer's NES colour indices (no host rows)
//
// The window then stretches the method's output over the picture rectangle with smooth
// filtering.
#pragma once

#include <cstdint>

#include "core/console.h"
#include "video/display_geometry.h"

namespace quil {

inline constexpr int kMethodDefault = 0;
inline constexpr int kMethodNearest = 1;
inline constexpr int kMethodSuper2xSaI = 2;
inline constexpr int kMethodHqx = 3;
inline constexpr int kMethodNtscComposite = 4;
inline constexpr int kMethodNtscSVideo = 5;
inline constexpr int kMethodNtscRgb = 6;
inline constexpr int kDrawingMethods = 7;

// What a filter reads: the render buffer from row 8 (32-bit 0x00RRGGBB pixels) and, for the
// NTSC methods, the console's frame buffer of NES colour indices; frameParity alternates 0 and 1
// each presented frame (the NTSC burst phase).
struct FilterSource {
    const uint32_t* pixels = nullptr;
    uint32_t pitch = 0;  // in pixels
    const Console* console = nullptr;
    int frameParity = 0;
};
// Where it writes: width x height 32-bit pixels, rows packed.
struct FilterTarget {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

struct DrawingMethod {
    const char* name;  // as the options list it
    // The renderer writes host pixels for this method (false: only NES colour indices).
    bool hostRows;
    // The filter buffer's size for a back buffer of the given size; none for method 0.
    PixelSize (*bufferSize)(int backWidth, int backHeight);
    // The filter; null while the method has none, and then the frame is drawn as by method 0.
    void (*run)(const FilterSource& source, FilterTarget& target);
};

// The entry of a method number; numbers without meaning give "Default".
const DrawingMethod& DrawingMethodFor(int method);
// The method that actually runs: the given one, or 0 when it has no filter yet.
int EffectiveDrawingMethod(int method);
// The name shown for a method (method 3 is named after the buffer width it gets).
const char* DrawingMethodName(int method, int backWidth, int backHeight);
// Lets a filter unit install its function (called once at start-up, before any frame).
void SetDrawingMethodFilter(int method, void (*run)(const FilterSource&, FilterTarget&));

}  // namespace quil
