#include "video/state_thumbnail.h"

#include "video/display_geometry.h"

namespace quil {

std::string StateThumbnailPath(const std::string& statePath) {
    return statePath + ".png";
}

RgbPicture MakeThumbnail(const uint32_t* renderBuffer) {
    RgbPicture p;
    p.width = kThumbnailWidth;
    p.height = kThumbnailHeight;
    p.pixels.resize(size_t{p.width} * p.height * 3);
    uint8_t* out = p.pixels.data();
    for (int y = 0; y < kThumbnailHeight; ++y) {
        const uint32_t* top = renderBuffer + (kFirstShownLine + 2 * y) * kRenderWidth;
        const uint32_t* bottom = top + kRenderWidth;
        for (int x = 0; x < kThumbnailWidth; ++x) {
            const uint32_t four[4] = {top[2 * x], top[2 * x + 1], bottom[2 * x], bottom[2 * x + 1]};
            for (int shift = 16; shift >= 0; shift -= 8) {
                uint32_t sum = 0;
                for (uint32_t px : four) sum += (px >> shift) & 0xFF;
                *out++ = static_cast<uint8_t>((sum + 2) / 4);
            }
        }
    }
    return p;
}

bool WriteStateThumbnail(const std::string& statePath, const uint32_t* renderBuffer) {
    return WritePngFile(StateThumbnailPath(statePath), MakeThumbnail(renderBuffer));
}

}  // namespace quil
