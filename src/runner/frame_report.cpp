#include "runner/frame_report.h"

namespace quil::run {

namespace {

constexpr uint32_t kVisibleTop = 8;
constexpr uint32_t kVisibleRows = 224;

}  // namespace

uint64_t FrameHash(const Console& c) {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const auto& row : c.ppu.frameBuffer) {
        for (const uint8_t b : row) {
            hash ^= b;
            hash *= 0x100000001B3ull;
        }
    }
    return hash;
}

RgbPicture VisiblePicture(const Console& c) {
    RgbPicture p;
    p.width = 256;
    p.height = kVisibleRows;
    p.pixels.reserve(size_t{p.width} * p.height * 3);
    for (uint32_t y = kVisibleTop; y < kVisibleTop + kVisibleRows; ++y) {
        for (const uint8_t index : c.ppu.frameBuffer[y]) {
            const uint32_t rgb = c.ppu.masterPalette[index & 63];
            p.pixels.push_back(static_cast<uint8_t>(rgb >> 16));
            p.pixels.push_back(static_cast<uint8_t>(rgb >> 8));
            p.pixels.push_back(static_cast<uint8_t>(rgb));
        }
    }
    return p;
}

std::string ScreenText(const Console& c) {
    const uint8_t* nametable = c.ppu.pageTable[8];
    std::string text;
    text.reserve(30 * 33);
    for (uint32_t row = 0; row < 30; ++row) {
        for (uint32_t col = 0; col < 32; ++col) {
            const uint8_t tile = nametable ? nametable[row * 32 + col] : 0;
            text += (tile >= 0x20 && tile < 0x7F) ? static_cast<char>(tile) : '.';
        }
        text += '\n';
    }
    return text;
}

}  // namespace quil::run
