/*
 * Builds a PNG file in memory: RgbPictureFrom32 unpacks 32-bit pixels into RGB bytes, EncodePng
 * puts filter byte 0 before each row, deflates the rows with zlib at best compression and wraps
 * them in IHDR, IDAT and IEND chunks, and WritePngFile writes the bytes out.
 */
#include "video/png_writer.h"

#include <zlib.h>

#include <cstdio>
#include <cstring>

namespace quil {

namespace {

// Big-endian, as PNG stores every integer field.
void Put32(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v >> 24));
    out.push_back(static_cast<uint8_t>(v >> 16));
    out.push_back(static_cast<uint8_t>(v >> 8));
    out.push_back(static_cast<uint8_t>(v));
}

// Length, type, data and the CRC over type and data.
void PutChunk(std::vector<uint8_t>& out, const char type[4], const uint8_t* data, size_t size) {
    Put32(out, static_cast<uint32_t>(size));
    const size_t typeAt = out.size();
    out.insert(out.end(), type, type + 4);
    if (size) out.insert(out.end(), data, data + size);
    // The CRC starts at the type bytes recorded at typeAt, so the length field is left out; size +
    // 4 covers type and data.
    const uLong crc = crc32(0L, out.data() + typeAt, static_cast<uInt>(size + 4));
    Put32(out, static_cast<uint32_t>(crc));
}

}  // namespace

RgbPicture RgbPictureFrom32(const uint32_t* pixels, long pitch, int width, int height) {
    RgbPicture picture;
    if (!pixels || width <= 0 || height <= 0) return picture;
    picture.width = static_cast<uint32_t>(width);
    picture.height = static_cast<uint32_t>(height);
    picture.pixels.reserve(size_t{picture.width} * picture.height * 3);
    const auto* bytes = reinterpret_cast<const uint8_t*>(pixels);
    for (int y = 0; y < height; ++y) {
        // Pitch is in bytes, so each row is stepped from the byte pointer.
        const auto* row = reinterpret_cast<const uint32_t*>(bytes + y * pitch);
        for (int x = 0; x < width; ++x) {
            // Red, green and blue come from bits 16, 8 and 0; the top byte is dropped.
            picture.pixels.push_back(static_cast<uint8_t>(row[x] >> 16));
            picture.pixels.push_back(static_cast<uint8_t>(row[x] >> 8));
            picture.pixels.push_back(static_cast<uint8_t>(row[x]));
        }
    }
    return picture;
}

std::vector<uint8_t> EncodePng(const RgbPicture& picture) {
    const size_t rowBytes = size_t{picture.width} * 3;
    // A pixel vector of the wrong length is refused rather than read past its end.
    if (picture.width == 0 || picture.height == 0 ||
        picture.pixels.size() != rowBytes * picture.height) {
        return {};
    }
    // Each row starts with its filter type; 0 (none) keeps the writer simple and the output
    // byte-for-byte predictable.
    std::vector<uint8_t> raw;
    raw.reserve((rowBytes + 1) * picture.height);
    for (uint32_t y = 0; y < picture.height; ++y) {
        raw.push_back(0);
        const uint8_t* row = picture.pixels.data() + y * rowBytes;
        raw.insert(raw.end(), row, row + rowBytes);
    }
    // compressBound gives room for the worst case; compress2 then lowers packedSize to the bytes
    // it wrote, which is what IDAT passes on.
    uLongf packedSize = compressBound(static_cast<uLong>(raw.size()));
    std::vector<uint8_t> packed(packedSize);
    if (compress2(packed.data(), &packedSize, raw.data(), static_cast<uLong>(raw.size()),
                  Z_BEST_COMPRESSION) != Z_OK) {
        return {};
    }

    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    std::vector<uint8_t> header;
    Put32(header, picture.width);
    Put32(header, picture.height);
    header.insert(header.end(), {8, 2, 0, 0, 0});  // 8 bits, RGB, deflate, no filter, no interlace
    PutChunk(out, "IHDR", header.data(), header.size());
    PutChunk(out, "IDAT", packed.data(), packedSize);
    PutChunk(out, "IEND", nullptr, 0);
    return out;
}

bool WritePngFile(const std::string& path, const RgbPicture& picture) {
    const std::vector<uint8_t> png = EncodePng(picture);
    if (png.empty()) return false;
    // Binary mode keeps the signature's CR and LF bytes unchanged where text mode would translate
    // newlines.
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool written = std::fwrite(png.data(), 1, png.size(), f) == png.size();
    // fclose is checked too, since buffered bytes may only fail to reach the file when they are
    // flushed on close.
    return (std::fclose(f) == 0) && written;
}

}  // namespace quil
