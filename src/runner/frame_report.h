// What a headless run reports about the last frame: a hash of its picture, the picture itself
// and the text a test ROM wrote into its nametable.
#pragma once

#include <cstdint>
#include <string>

#include "core/console.h"
#include "video/png_writer.h"

namespace quil::run {

// FNV-1a (64-bit) over the frame buffer's 240 rows of 256 bytes, top row first. A headless
// run renders without a display surface, so the bytes are NES colour indices ($00-$3F); the
// hash therefore depends only on the picture, not on a host palette or depth.
uint64_t FrameHash(const Console& c);

// Rows 8-231 (the visible 256 x 224 picture) through the master palette.
RgbPicture VisiblePicture(const Console& c);

// The first nametable ($2000-$23BF) as 30 lines of 32 characters and a line break each: tile
// numbers $20-$7E as ASCII characters, every other tile as '.'.
std::string ScreenText(const Console& c);

}  // namespace quil::run
