// Building NSF files in memory for the player's tests.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

namespace quil::test {

struct NsfBuilder {
    uint8_t version = 1;
    uint8_t totalSongs = 1;
    uint8_t startingSong = 1;
    uint16_t loadAddress = 0x8000;
    uint16_t initAddress = 0x8000;
    uint16_t playAddress = 0x8000;
    std::string title = "Title", artist = "Artist", copyright = "Copyright";
    std::array<uint8_t, 8> banks{};
    uint8_t expansion = 0;
    std::vector<uint8_t> data = {0x60};  // RTS

    // Places code at a CPU address of a file loaded at loadAddress (no bank switching).
    NsfBuilder& Code(uint16_t address, std::vector<uint8_t> bytes) {
        const size_t at = address - loadAddress;
        if (data.size() < at + bytes.size()) data.resize(at + bytes.size(), 0);
        std::copy(bytes.begin(), bytes.end(), data.begin() + at);
        return *this;
    }

    std::vector<uint8_t> Bytes() const {
        std::vector<uint8_t> f(128, 0);
        std::memcpy(f.data(), "NESM\x1A", 5);
        f[5] = version;
        f[6] = totalSongs;
        f[7] = startingSong;
        auto word = [&](size_t at, uint16_t v) {
            f[at] = static_cast<uint8_t>(v);
            f[at + 1] = static_cast<uint8_t>(v >> 8);
        };
        word(8, loadAddress);
        word(10, initAddress);
        word(12, playAddress);
        std::memcpy(f.data() + 14, title.data(), std::min<size_t>(title.size(), 32));
        std::memcpy(f.data() + 46, artist.data(), std::min<size_t>(artist.size(), 32));
        std::memcpy(f.data() + 78, copyright.data(), std::min<size_t>(copyright.size(), 32));
        word(110, 16639);
        std::copy(banks.begin(), banks.end(), f.begin() + 112);
        word(120, 19997);
        f[123] = expansion;
        f.insert(f.end(), data.begin(), data.end());
        return f;
    }
};

// A music image whose every byte tells its own offset: the low byte of offset / 7 + the bank.
inline uint8_t PatternByte(size_t offset) {
    return static_cast<uint8_t>(offset / 7 + (offset >> 12) * 31);
}
inline std::vector<uint8_t> PatternData(size_t size) {
    std::vector<uint8_t> d(size);
    for (size_t i = 0; i < size; ++i) d[i] = PatternByte(i);
    return d;
}

}  // namespace quil::test
