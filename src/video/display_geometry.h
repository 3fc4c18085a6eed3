// Where the picture goes: the windowed sizes, the full-screen destination rectangle and the
// main window's first position.
#pragma once

#include <cstdint>
#include <optional>

namespace quil {

inline constexpr int kPictureWidth = 256;
inline constexpr int kPictureHeight = 224;  // lines 8-231 of the 240 rendered
inline constexpr int kRenderWidth = 256;
inline constexpr int kRenderHeight = 240;
inline constexpr int kFirstShownLine = 8;

struct PixelRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
    int width() const { return right - left; }
    int height() const { return bottom - top; }
    bool operator==(const PixelRect&) const = default;
};

struct PixelSize {
    int width = 0;
    int height = 0;
    bool operator==(const PixelSize&) const = default;
};

// The windowed picture at scale 1-4 (out-of-range scales are brought into range).
PixelSize WindowedPictureSize(int scale);
// The largest 256:224 rectangle centred in an area: s = min(w / 256, h / 224) in single
// precision, trunc(256 s) by trunc(224 s), each half taken by integer division around the centre.
PixelRect CenteredPictureRect(int areaWidth, int areaHeight);
// Full screen: the whole screen when stretching, else the centred rectangle.
PixelRect FullscreenPictureRect(int screenWidth, int screenHeight, bool stretch);

// The main window's first position: the saved "Main" corner when all four values were saved,
// else centred for a 512x448 picture on the screen (10 pixels above centre). A corner at or past
// the virtual screen's width or height becomes 10.
struct WindowPlacementInput {
    std::optional<PixelRect> saved;
    int screenWidth = 0;
    int screenHeight = 0;
    int virtualWidth = 0;
    int virtualHeight = 0;
};
struct PixelPoint {
    int x = 0;
    int y = 0;
    bool operator==(const PixelPoint&) const = default;
};
PixelPoint InitialWindowPosition(const WindowPlacementInput& in);

}  // namespace quil
