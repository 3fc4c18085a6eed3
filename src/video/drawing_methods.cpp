/*
 * Answers what the display and the options page ask about drawing methods: a method's name,
 * whether it reads colour indices, the filter buffer it draws into, the hqx scale a buffer width
 * implies, and which methods a windowed scale or display mode offers. The option lists are built
 * in method order, so a list position is the stored method value. PointScale is the software
 * magnifier of method 1 and the fallback of method 3.
 */
#include "video/drawing_methods.h"

#include <algorithm>
#include <array>

#include "video/filters/nes_ntsc.h"

namespace quil {

namespace {

// Indexed by method value; the hqx entry appears as "hq2x" here.
constexpr std::array<const char*, kDrawingMethodCount> kNames = {
    "Default",        "Nearest neighbor",     "Super2xSaI",
    "hq2x",           "nes_ntsc (composite)", "nes_ntsc (s-video)",
    "nes_ntsc (rgb)",
};

const char* HqxName(int scale) {
    switch (scale) {
        case 3:
            return "hq3x";
        case 4:
            return "hq4x";
        default:
            return "hq2x";
    }
}

void AddNtscNames(std::vector<std::string>& list) {
    // Appends methods 4-6 in order, so their list positions stay 4-6.
    for (int m = kMethodNtscComposite; m <= kMethodNtscRgb; ++m) list.emplace_back(kNames[m]);
}

}  // namespace

std::string DrawingMethodName(int method) {
    if (method < 0 || method >= kDrawingMethodCount) return {};
    return kNames[method];
}

bool DrawsFromColourIndices(int method) {
    return method >= kMethodNtscComposite && method <= kMethodNtscRgb;
}

PixelSize FilterBufferSize(int method, int backWidth, int backHeight) {
    switch (method) {
        case kMethodNearest:
        case kMethodHqx: {
            const int n =
                std::clamp(std::min(backWidth / kPictureWidth, backHeight / kPictureHeight), 1, 4);
            return {n * kPictureWidth, n * kPictureHeight};
        }
        case kMethodSuper2xSaI:
            return {2 * kPictureWidth, 2 * kPictureHeight};
        case kMethodNtscComposite:
        case kMethodNtscSVideo:
        case kMethodNtscRgb:
            return {NesNtscOutWidth(kPictureWidth), kPictureHeight};  // 604 x 224
        default:
            return {};
    }
}

int HqxScaleForWidth(int filterWidth) {
    switch (filterWidth) {
        case 512:
            return 2;
        case 768:
            return 3;
        case 1024:
            return 4;
        default:
            return 0;
    }
}

std::vector<std::string> WindowedDrawingMethods(int windowedScale, bool colour32) {
    std::vector<std::string> list{kNames[kMethodDefault]};
    if (!colour32 || windowedScale < 2) return list;
    list.emplace_back(kNames[kMethodNearest]);
    list.emplace_back(kNames[kMethodSuper2xSaI]);
    list.emplace_back(HqxName(windowedScale));
    // Scale 2 lists four entries; the 604-pixel-wide NTSC output is offered from scale 3 (768
    // wide) on.
    if (windowedScale >= 3) AddNtscNames(list);
    return list;
}

std::vector<std::string> FullscreenDrawingMethods(int width, int height, bool colour32) {
    std::vector<std::string> list{kNames[kMethodDefault]};
    if (!colour32 || width < 640 || height < 480) return list;
    list.emplace_back(kNames[kMethodNearest]);
    list.emplace_back(kNames[kMethodSuper2xSaI]);
    // The hqx entry takes the largest scale whose picture fits the mode: 1024x768 lacks 896 lines
    // and gets hq3x, while 800x600 gets hq2x.
    if (width >= 1024 && height >= 896) {
        list.emplace_back("hq4x");
    } else if (width >= 768 && height >= 672) {
        list.emplace_back("hq3x");
    } else {
        list.emplace_back("hq2x");
    }
    AddNtscNames(list);
    return list;
}

void PointScale(const uint32_t* src, long srcPitch, int srcWidth, int srcHeight, uint32_t* dst,
                long dstPitch, int dstWidth, int dstHeight) {
    if (srcWidth <= 0 || srcHeight <= 0 || dstWidth <= 0 || dstHeight <= 0) return;
    // Steps are 16.16 fixed point: 256 to 512 gives 32768, so output column 3 reads source column
    // 98304 >> 16 = 1.
    const auto stepX = static_cast<uint32_t>(static_cast<float>(srcWidth) /
                                             static_cast<float>(dstWidth) * 65536.0f);
    const auto stepY = static_cast<uint32_t>(static_cast<float>(srcHeight) /
                                             static_cast<float>(dstHeight) * 65536.0f);
    const auto* srcBytes = reinterpret_cast<const uint8_t*>(src);
    auto* dstBytes = reinterpret_cast<uint8_t*>(dst);
    for (int y = 0; y < dstHeight; ++y) {
        // The clamp keeps any rounding in the step from reading past the last source row; columns
        // are clamped the same way.
        const uint32_t sy = std::min<uint32_t>((static_cast<uint32_t>(y) * stepY) >> 16,
                                               static_cast<uint32_t>(srcHeight - 1));
        // Pitches are in bytes, so rows are addressed through byte pointers before the cast back
        // to pixels.
        const auto* srcRow = reinterpret_cast<const uint32_t*>(srcBytes + sy * srcPitch);
        auto* dstRow = reinterpret_cast<uint32_t*>(dstBytes + y * dstPitch);
        uint32_t fx = 0;
        for (int x = 0; x < dstWidth; ++x, fx += stepX) {
            dstRow[x] = srcRow[std::min<uint32_t>(fx >> 16, static_cast<uint32_t>(srcWidth - 1))];
        }
    }
}

}  // namespace quil
