/*
 * Pure arithmetic for placing the 256x224 picture: windowed sizes, the full-screen rectangle and
 * the main window's first corner.
 */
#include "video/display_geometry.h"

#include <algorithm>

namespace quil {

PixelSize WindowedPictureSize(int scale) {
    // Scale 5 is treated as 4, giving 1024x896.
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
    // For a 512x1000 area s = 2, so 512x448 around (256, 500) gives {0, 276, 512, 724}.
    return {cx - w / 2, cy - h / 2, cx + w / 2, cy + h / 2};
}

PixelRect FullscreenPictureRect(int screenWidth, int screenHeight, bool stretch) {
    if (stretch) return {0, 0, screenWidth, screenHeight};
    return CenteredPictureRect(screenWidth, screenHeight);
}

PixelPoint InitialWindowPosition(const WindowPlacementInput& in) {
    PixelPoint p;
    if (in.saved) {
        p = {in.saved->left, in.saved->top};
    } else {
        // On a 1920x1080 screen this is (704, 306), centred for the picture at scale 2.
        p = {(in.screenWidth - 512) / 2, (in.screenHeight - 448) / 2 - 10};
    }
    if (p.x >= in.virtualWidth) p.x = 10;
    if (p.y >= in.virtualHeight) p.y = 10;
    return p;
}

}  // namespace quil
