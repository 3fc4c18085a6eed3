#include "nsf/nsf_file.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>

namespace quil {

namespace {

uint16_t Word(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

// A 32-byte text field, NUL-terminated when shorter.
std::string Text(const uint8_t* p) {
    const uint8_t* end = std::find(p, p + 32, 0);
    return std::string(p, end);
}

}  // namespace

NsfError ParseNsfHeader(std::span<const uint8_t> bytes, NsfHeader& header) {
    if (bytes.size() < kNsfHeaderSize || std::memcmp(bytes.data(), "NESM\x1A", 5) != 0) {
        return NsfError::kNotNsf;
    }
    const uint8_t* h = bytes.data();
    header = NsfHeader{};
    header.version = h[5];
    if (header.version != 1) return NsfError::kWrongRevision;
    header.totalSongs = h[6];
    header.startingSong = h[7];
    header.loadAddress = Word(h + 8);
    header.initAddress = Word(h + 10);
    header.playAddress = Word(h + 12);
    header.title = Text(h + 14);
    header.artist = Text(h + 46);
    header.copyright = Text(h + 78);
    header.ntscSpeed = Word(h + 110);
    std::copy(h + 112, h + 120, header.initialBanks.begin());
    header.palSpeed = Word(h + 120);
    header.palNtscFlags = h[122];
    header.expansion = h[123];

    // Data below $8000 would land outside the window the CPU sees, and a file without songs
    // or without data has nothing to play.
    if (header.totalSongs == 0 || header.loadAddress < 0x8000 || bytes.size() == kNsfHeaderSize) {
        return NsfError::kUnplayable;
    }
    if (header.startingSong == 0 || header.startingSong > header.totalSongs) {
        header.startingSong = 1;
    }
    return NsfError::kNone;
}

NsfImageLayout NsfLayout(const NsfHeader& header, size_t fileSize) {
    NsfImageLayout layout;
    // A bank-switched file pads its data inside bank 0 by the low 12 bits of the load address;
    // otherwise the data sits where the load address puts it in $8000-$FFFF.
    layout.dataOffset = header.banked() ? (header.loadAddress & (kNsfBankSize - 1))
                                        : static_cast<uint32_t>(header.loadAddress - 0x8000);
    const size_t dataBytes = fileSize > kNsfHeaderSize ? fileSize - kNsfHeaderSize : 0;
    layout.dataSize =
        static_cast<uint32_t>(std::min<size_t>(layout.dataOffset + dataBytes, kNsfMaxImageSize));
    return layout;
}

std::vector<uint8_t> BuildNsfImage(const NsfHeader& header, std::span<const uint8_t> bytes) {
    const NsfImageLayout layout = NsfLayout(header, bytes.size());
    std::vector<uint8_t> image(layout.dataSize, 0);
    if (layout.dataSize > layout.dataOffset) {
        std::memcpy(image.data() + layout.dataOffset, bytes.data() + kNsfHeaderSize,
                    layout.dataSize - layout.dataOffset);
    }
    return image;
}

bool ReadNsfFile(const std::string& path, std::vector<uint8_t>& bytes) {
    std::unique_ptr<std::FILE, int (*)(std::FILE*)> file(std::fopen(path.c_str(), "rb"),
                                                         std::fclose);
    if (!file) return false;
    const size_t limit = kNsfHeaderSize + kNsfMaxImageSize;
    bytes.assign(limit, 0);
    size_t got = 0;
    while (got < limit) {
        const size_t n = std::fread(bytes.data() + got, 1, limit - got, file.get());
        if (n == 0) break;
        got += n;
    }
    if (std::ferror(file.get())) return false;
    bytes.resize(got);
    return true;
}

}  // namespace quil
