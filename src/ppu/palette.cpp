#include "ppu/palette.h"

#include <algorithm>
#include <cmath>

namespace quil {

namespace {

constexpr MasterPalette kRgbPalette = {
    0x4C4C4C, 0x000569, 0x000085, 0x0F007E, 0x420055, 0x630016, 0x6B0000, 0x560000,
    0x2B1500, 0x002600, 0x002D00, 0x002900, 0x001A31, 0x000001, 0x000001, 0x000001,
    0x9C9C9C, 0x003FC2, 0x0522E6, 0x4C0BDD, 0x8E02A8, 0xBB0756, 0xC51B00, 0xAA3700,
    0x715400, 0x2A6A00, 0x007400, 0x006E20, 0x005B79, 0x000001, 0x000001, 0x000001,
    0xF7F7F7, 0x2499FF, 0x5E7BFF, 0xA665FF, 0xEA5BFF, 0xFF61B0, 0xFF7456, 0xFF910C,
    0xCCAE00, 0x84C500, 0x40CF26, 0x13C979, 0x09B5D4, 0x323232, 0x000001, 0x000001,
    0xF7F7F7, 0xA2D1FF, 0xB9C5FF, 0xD6BCFF, 0xF2B8FC, 0xFFBADB, 0xFFC2B6, 0xFDCE98,
    0xE6DA89, 0xC8E38D, 0xADE7A2, 0x9BE5C4, 0x97DDE9, 0xA7A7A7, 0x000001, 0x000001,
};

int ClampChannel(double value) {
    // Truncate towards zero first, then limit: -12.4 becomes -12 and then 0.
    const int v = static_cast<int>(value);
    return std::clamp(v, 0, 255);
}

}  // namespace

const MasterPalette& BuiltInRgbPalette() {
    return kRgbPalette;
}

MasterPalette GenerateYuvPalette() {
    // Hue angle per column; columns 0 and 13-15 are grey and ignore it.
    static constexpr double kHue[16] = {0,  240, 210, 180, 150, 120, 90, 60,
                                        30, 0,   330, 300, 270, 0,   0,  0};
    static constexpr double kLuma[4] = {0.29, 0.45, 0.73, 0.9};
    static constexpr double kLumaColumn0[4] = {0.5, 0.75, 1.0, 1.0};
    static constexpr double kLumaColumn13[4] = {0, 0.24, 0.47, 0.77};
    MasterPalette palette{};
    for (int row = 0; row < 4; ++row) {
        for (int col = 0; col < 16; ++col) {
            double y = kLuma[row];
            double saturation = 0.5;
            if (col == 0) {
                y = kLumaColumn0[row];
                saturation = 0;
            } else if (col == 13) {
                y = kLumaColumn13[row];
                saturation = 0;
            } else if (col >= 14) {
                y = 0;
                saturation = 0;
            }
            const double theta = (kHue[col] + 332) / 180 * 3.1415926535;
            const double v = saturation * std::sin(theta);
            const double u = saturation * std::cos(theta);
            const int r = ClampChannel((y + v) * 256);
            const int b = ClampChannel((y - u) * 256);
            const int g =
                ClampChannel((y - 0.5094339622641509 * v + 0.18867924528301888 * u) * 256);
            palette[row * 16 + col] = static_cast<uint32_t>(r << 16 | g << 8 | b);
        }
    }
    return palette;
}

void InstallPalette(Console& c, bool useRgbTable) {
    InstallPalette(c, useRgbTable ? BuiltInRgbPalette() : GenerateYuvPalette());
}

void InstallPalette(Console& c, const MasterPalette& palette) {
    c.ppu.masterPalette = palette;
    c.ppu.paletteLoaded = true;
    RebuildHostColours(c);
}

bool LoadPaletteFile(Console& c, std::FILE* file) {
    if (!file) return false;
    uint8_t bytes[192];
    const size_t got = std::fread(bytes, 1, sizeof bytes, file);
    std::fclose(file);
    if (got < sizeof bytes) return false;
    MasterPalette palette = c.ppu.masterPalette;
    for (int i = 0; i < 64; ++i) {
        const uint32_t rgb =
            static_cast<uint32_t>(bytes[i * 3] << 16 | bytes[i * 3 + 1] << 8 | bytes[i * 3 + 2]);
        palette[i] = (palette[i] & 0xFF000000u) | rgb;  // the fourth byte keeps its value
    }
    InstallPalette(c, palette);
    return true;
}

void RebuildHostColours(Console& c) {
    for (uint32_t i = 0; i < 32; ++i) UpdateHostColour(c, i);
}

void UpdateHostColour(Console& c, uint32_t index) {
    Ppu& p = c.ppu;
    index &= 31;
    const uint32_t rgb = p.masterPalette[p.state.paletteRam[index] & 63];
    const uint32_t r = (rgb >> 16) & 0xFF;
    const uint32_t g = (rgb >> 8) & 0xFF;
    const uint32_t b = rgb & 0xFF;
    p.hostColour15[index] = static_cast<uint16_t>((r & 0xF8) << 7 | (g & 0xF8) << 2 | b >> 3);
    p.hostColour16[index] = static_cast<uint16_t>((r & 0xF8) << 8 | (g & 0xFC) << 3 | b >> 3);
    p.hostColour32[index] = r << 16 | g << 8 | b;
    p.hostPlanes32[index] = static_cast<uint8_t>(b);
    p.hostPlanes32[32 + index] = static_cast<uint8_t>(g);
    p.hostPlanes32[64 + index] = static_cast<uint8_t>(r);
}

}  // namespace quil
