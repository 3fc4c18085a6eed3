#include "video/drawing_methods.h"

#include <array>

namespace quil {
namespace {

PixelSize NearestSize(int backWidth, int backHeight) {
    const int n = NearestFactor(backWidth, backHeight);
    return {n * kPictureWidth, n * kPictureHeight};
}

PixelSize DoubleSize(int, int) {
    return {2 * kPictureWidth, 2 * kPictureHeight};
}

PixelSize NtscSize(int, int) {
    return {604, kPictureHeight};
}

void RunNearest(const FilterSource& source, FilterTarget& target) {
    NearestNeighborScale(source.pixels, source.pitch, target.pixels, target.width, target.height);
}

std::array<DrawingMethod, kDrawingMethods>& Table() {
    static std::array<DrawingMethod, kDrawingMethods> table = {{
        {"Default", true, nullptr, nullptr},
        {"Nearest neighbor", true, NearestSize, RunNearest},
        {"Super2xSaI", true, DoubleSize, nullptr},
        {"hq2x", true, NearestSize, nullptr},
        {"nes_ntsc (composite)", false, NtscSize, nullptr},
        {"nes_ntsc (s-video)", false, NtscSize, nullptr},
        {"nes_ntsc (rgb)", false, NtscSize, nullptr},
    }};
    return table;
}

}  // namespace

const DrawingMethod& DrawingMethodFor(int method) {
    if (method < 0 || method >= kDrawingMethods) method = kMethodDefault;
    return Table()[static_cast<size_t>(method)];
}

int EffectiveDrawingMethod(int method) {
    if (method < 0 || method >= kDrawingMethods) return kMethodDefault;
    return Table()[static_cast<size_t>(method)].run ? method : kMethodDefault;
}

const char* DrawingMethodName(int method, int backWidth, int backHeight) {
    if (method == kMethodHqx) {
        switch (NearestSize(backWidth, backHeight).width) {
            case 768:
                return "hq3x";
            case 1024:
                return "hq4x";
            default:
                return "hq2x";
        }
    }
    return DrawingMethodFor(method).name;
}

void SetDrawingMethodFilter(int method, void (*run)(const FilterSource&, FilterTarget&)) {
    if (method > kMethodDefault && method < kDrawingMethods) {
        Table()[static_cast<size_t>(method)].run = run;
    }
}

}  // namespace quil
