#include "video/display_geometry.h"

#include <algorithm>

namespace quil {

PixelSize WindowedPictureSize(int scale) {
    scale = std::clamp(scale, 1, 4);
    return {kPictureWidth * scale, kPictureHeight * scale};
}

PixelRect CenteredPictureRect(int areaWidth, int areaHeight) {
    const float s = std::min(static_cast<float>(areaWidth) / kPictureWidth,
                             static_cast<float>(areaHeight) / kPictureHeight);
    const int w = static_cast<int>(s * kPictureWidth);
    const int h = static_cast<int>(s * kPictureHeight);
    const int cx = areaWidth / 2;
    const int cy = areaHeight / 2;
    return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

PixelRect FullscreenPictureRect(int screenWidth, int screenHeight, bool stretch) {
    if (stretch) return {0, 0, screenWidth, screenHeight};
    return CenteredPictureRect(screenWidth, screenHeight);
}

int NearestFactor(int backWidth, int backHeight) {
    return std::clamp(std::min(backWidth / kPictureWidth, backHeight / kPictureHeight), 1, 4);
}

void NearestNeighborScale(const uint32_t* src, uint32_t srcPitch, uint32_t* dst, int width,
                          int height) {
    if (width <= 0 || height <= 0) return;
    const uint32_t stepX = static_cast<uint32_t>(static_cast<float>(kPictureWidth) /
                                                 static_cast<float>(width) * 65536.0f);
    const uint32_t stepY = static_cast<uint32_t>(static_cast<float>(kPictureHeight) /
                                                 static_cast<float>(height) * 65536.0f);
    for (int y = 0; y < height; ++y) {
        const uint32_t sy =
            std::min<uint32_t>((static_cast<uint32_t>(y) * stepY) >> 16, kPictureHeight - 1);
        const uint32_t* row = src + sy * srcPitch;
        uint32_t* out = dst + static_cast<size_t>(y) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            const uint32_t sx =
                std::min<uint32_t>((static_cast<uint32_t>(x) * stepX) >> 16, kPictureWidth - 1);
            out[x] = row[sx];
        }
    }
}

PixelPoint InitialWindowPosition(const WindowPlacementInput& in) {
    PixelPoint p;
    if (in.saved) {
        p = {in.saved->left, in.saved->top};
    } else {
        p = {(in.screenWidth - 512) / 2, (in.screenHeight - 448) / 2 - 10};
    }
    if (p.x >= in.virtualWidth) p.x = 10;
    if (p.y >= in.virtualHeight) p.y = 10;
    return p;
}

}  // namespace quil
