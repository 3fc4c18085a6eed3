// PNG files of 24-bit pictures (screenshots, test pictures), compressed with zlib.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quil {

// An 8-bit RGB picture: rows of width * 3 bytes, top to bottom.
struct RgbPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> pixels;  // width * height * 3 bytes
};

// An RgbPicture of width x height 32-bit 0x..RRGGBB pixels whose rows lie pitch bytes apart
// (the top byte is ignored); empty for non-positive sizes.
RgbPicture RgbPictureFrom32(const uint32_t* pixels, long pitch, int width, int height);

// The whole PNG file for picture (signature, IHDR, one IDAT, IEND); empty when the picture is
// empty or its pixel bytes do not match its size.
std::vector<uint8_t> EncodePng(const RgbPicture& picture);
// Writes EncodePng(picture) to path; false when the file could not be written completely.
bool WritePngFile(const std::string& path, const RgbPicture& picture);

}  // namespace quil
