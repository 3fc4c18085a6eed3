#include "ppu/line_conversion.h"

#include <cstring>

namespace quil {

namespace {

constexpr uint8_t kMaskGreyscale = 0x01;
constexpr uint8_t kMaskFullEmphasis = 0xE0;

// One table look-up per pixel, four pixels per step.
template <typename Pixel>
void LookUp(const Pixel* table, const uint8_t* line, uint8_t* out) {
    for (int x = 0; x < 256; x += 4) {
        const Pixel quad[4] = {table[line[x] & 31], table[line[x + 1] & 31],
                               table[line[x + 2] & 31], table[line[x + 3] & 31]};
        std::memcpy(out + x * sizeof(Pixel), quad, sizeof quad);
    }
}

void Convert24(const uint32_t* table, const uint8_t* line, uint8_t* out) {
    for (int x = 0; x < 256; x += 4) {
        for (int i = 0; i < 4; ++i) {
            const uint32_t pixel = table[line[x + i] & 31];
            out[0] = static_cast<uint8_t>(pixel);
            out[1] = static_cast<uint8_t>(pixel >> 8);
            out[2] = static_cast<uint8_t>(pixel >> 16);
            out += 3;
        }
    }
}

}  // namespace

void ConvertLine(const Ppu& p, const uint8_t* line, uint8_t* hostRow, int depth) {
    const uint8_t mask = p.state.mask;
    switch (depth) {
        case 15:
            LookUp(p.hostColour15.data(), line, hostRow);
            break;
        case 16:
            if (mask & kMaskGreyscale) {
                uint16_t grey[32];
                for (int i = 0; i < 32; ++i) {
                    const uint32_t pixel = p.hostColour16[i];
                    const uint32_t g =
                        ((pixel >> 11) + ((pixel >> 5 & 63) >> 1) + (pixel & 31)) / 3;
                    grey[i] = static_cast<uint16_t>(g * 0x841);
                }
                LookUp(grey, line, hostRow);
            } else {
                LookUp(p.hostColour16.data(), line, hostRow);
            }
            break;
        case 24:
            Convert24(p.hostColour32.data(), line, hostRow);
            break;
        case 32:
            if (mask & kMaskGreyscale) {
                uint32_t grey[32];
                for (int i = 0; i < 32; ++i) {
                    const uint32_t pixel = p.hostColour32[i];
                    const uint32_t g =
                        ((pixel >> 16 & 255) + (pixel >> 8 & 255) + (pixel & 255)) / 3;
                    grey[i] = g * 0x10101;
                }
                LookUp(grey, line, hostRow);
            } else if ((mask & kMaskFullEmphasis) == kMaskFullEmphasis) {
                uint32_t dimmed[32];
                for (int i = 0; i < 32; ++i) {
                    const uint32_t pixel = p.hostColour32[i];
                    dimmed[i] = pixel - ((pixel >> 2) & 0x3F3F3F);
                }
                LookUp(dimmed, line, hostRow);
            } else {
                LookUp(p.hostColour32.data(), line, hostRow);
            }
            break;
        default:
            break;
    }
}

void ConvertLineToColourIndices(const Ppu& p, uint8_t* line) {
    const uint8_t* palette = p.state.paletteRam.data();
    for (int x = 0; x < 256; x += 4) {
        line[x] = palette[line[x] & 31];
        line[x + 1] = palette[line[x + 1] & 31];
        line[x + 2] = palette[line[x + 2] & 31];
        line[x + 3] = palette[line[x + 3] & 31];
    }
}

}  // namespace quil
