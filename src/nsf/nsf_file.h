// NSF music files (revision 1): the 128-byte header and the checks a file must pass.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace quil {

inline constexpr size_t kNsfHeaderSize = 128;
// Bank numbers are single bytes, so nothing past 256 banks of 4 KB can ever reach the CPU.
inline constexpr uint32_t kNsfBankSize = 0x1000;
inline constexpr uint32_t kNsfMaxImageSize = 256 * kNsfBankSize;

inline constexpr const char* kNsfWrongRevisionText = "Sorry this NSF's format is not revision 1.0";

struct NsfHeader {
    uint8_t version = 0;
    uint8_t totalSongs = 0;
    uint8_t startingSong = 0;  // 1-based
    uint16_t loadAddress = 0;
    uint16_t initAddress = 0;
    uint16_t playAddress = 0;
    std::string title;  // at most 32 characters each
    std::string artist;
    std::string copyright;
    uint16_t ntscSpeed = 0;  // kept, not used: the player always calls play at 60 Hz
    std::array<uint8_t, 8> initialBanks{};
    uint16_t palSpeed = 0;
    uint8_t palNtscFlags = 0;
    uint8_t expansion = 0;  // ExpansionChip bits: VRC6, VRC7, FDS, MMC5, Namco 163, Sunsoft 5B

    bool banked() const {
        for (uint8_t b : initialBanks) {
            if (b) return true;
        }
        return false;
    }
    bool vrc6() const { return expansion & 1; }
    // The chips the player synthesises (all but the FDS), as ExpansionChip bits.
    uint8_t soundChips() const { return expansion & 0x3B; }
};

enum class NsfError {
    kNone,
    kNotNsf,         // shorter than the header or without "NESM" $1A: refused silently
    kWrongRevision,  // refused with kNsfWrongRevisionText
    kUnplayable,     // no songs, no data, or data that cannot land at $8000-$FFFF
};

// The music image a file describes: image offset 0 stands for CPU address $8000 (or the start
// of bank 0 for a bank-switched file) and the file's data begins at dataOffset.
struct NsfImageLayout {
    uint32_t dataOffset = 0;
    uint32_t dataSize = 0;  // dataOffset + the data bytes kept (at most kNsfMaxImageSize)
};

// Decodes and checks the header of a whole file held in bytes.
NsfError ParseNsfHeader(std::span<const uint8_t> bytes, NsfHeader& header);
// Where the data after the header lands in the music image, for a file of fileSize bytes.
NsfImageLayout NsfLayout(const NsfHeader& header, size_t fileSize);
// Builds the music image: zeros below the data offset, then the file's data.
std::vector<uint8_t> BuildNsfImage(const NsfHeader& header, std::span<const uint8_t> bytes);

// Reads at most the header and the largest image's worth of data from path (a longer file's
// surplus can never be reached); false when the file cannot be opened or read.
bool ReadNsfFile(const std::string& path, std::vector<uint8_t>& bytes);

}  // namespace quil
