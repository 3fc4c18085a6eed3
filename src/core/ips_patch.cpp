#include <cstring>

#include "core/cartridge.h"

// IPS: "PATCH", then records (3-byte big-endian offset, 2-byte size, size bytes; or size 0, a
// 2-byte run length and one value byte), then "EOF". Offsets count from the first byte of the
// image file, header included.

namespace quil {

namespace {

constexpr uint32_t kEndRecord = 0x454F46;  // "EOF"

bool ReadBigEndian(std::FILE* f, int bytes, uint32_t& value) {
    uint8_t b[3];
    if (std::fread(b, 1, bytes, f) != static_cast<size_t>(bytes)) return false;
    value = 0;
    for (int i = 0; i < bytes; ++i) value = (value << 8) | b[i];
    return true;
}

// Grows the image (zero-filled) so that [offset, offset + length) lies inside it. Refuses growth
// beyond the largest image we accept.
bool Reach(std::vector<uint8_t>& image, uint32_t offset, uint32_t length) {
    const uint64_t end = uint64_t{offset} + length;
    if (end > kMaxImageSize) return false;
    if (end > image.size()) image.resize(static_cast<size_t>(end), 0);
    return true;
}

}  // namespace

bool ApplyIpsPatch(std::FILE* patch, std::vector<uint8_t>& image) {
    std::rewind(patch);
    char magic[5];
    if (std::fread(magic, 1, 5, patch) != 5 || std::memcmp(magic, "PATCH", 5) != 0) return false;
    for (;;) {
        uint32_t offset, size;
        if (!ReadBigEndian(patch, 3, offset)) return false;  // no end record: keep what was applied
        if (offset == kEndRecord) return true;
        if (!ReadBigEndian(patch, 2, size)) return false;
        if (size != 0) {
            if (!Reach(image, offset, size)) return false;
            if (std::fread(image.data() + offset, 1, size, patch) != size) return false;
        } else {
            uint32_t length, value;
            if (!ReadBigEndian(patch, 2, length) || !ReadBigEndian(patch, 1, value)) return false;
            if (length == 0) continue;  // an empty run changes nothing
            if (!Reach(image, offset, length)) return false;
            std::memset(image.data() + offset, static_cast<int>(value), length);
        }
    }
}

}  // namespace quil
