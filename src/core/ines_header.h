// The 16-byte cartridge header: iNES 1.0 and its NES 2.0 extension, decoded into sizes and numbers.
#pragma once

#include <cstddef>
#include <cstdint>

namespace quil {

inline constexpr uint32_t kInesHeaderSize = 16;
inline constexpr uint32_t kInesTrainerSize = 512;

struct InesHeader {
    bool nes2 = false;          // the file is NES 2.0 (marked so and long enough for what it says)
    uint32_t mapper = 0;        // 0-255 for iNES 1.0, 0-4095 for NES 2.0
    uint8_t submapper = 0;      // NES 2.0 only; 0 otherwise
    uint8_t byte6Flags = 0;     // bits 0-3 of byte 6: vertical, battery, trainer, four-screen
    uint64_t prgSize = 0;       // PRG ROM bytes
    uint64_t chrSize = 0;       // CHR ROM bytes (0 = the board uses CHR RAM)
    uint32_t prgRamSize = 0;    // NES 2.0: volatile PRG RAM bytes (byte 10 low nibble)
    uint32_t prgNvramSize = 0;  // NES 2.0: battery-backed PRG RAM bytes (byte 10 high nibble)
    uint32_t chrRamSize = 0;    // NES 2.0: CHR RAM bytes, volatile and battery-backed together
    uint8_t timing = 0;         // NES 2.0 byte 12 bits 0-1: 0 NTSC, 1 PAL, 2 multiple, 3 Dendy

    bool trainer() const { return byte6Flags & 4; }
    // Header, trainer, PRG and CHR: the fewest bytes a file with this header must hold.
    uint64_t minimumFileSize() const {
        return kInesHeaderSize + (trainer() ? kInesTrainerSize : 0) + prgSize + chrSize;
    }
    // The board's total PRG RAM: what NES 2.0 declares, or 0 when the header does not say.
    uint32_t totalPrgRam() const { return prgRamSize + prgNvramSize; }
    // Byte 12 asks for a 50 Hz console: PAL, or Dendy (which runs as PAL).
    bool wantsPal() const { return nes2 && (timing == 1 || timing == 3); }
};

// Decodes header h of a file of fileSize bytes. A header marked NES 2.0 ((byte 7 AND $0C) = $08)
// is read as NES 2.0 only when the file holds at least what it declares; otherwise, and for
// every other header, the iNES 1.0 rules apply: 16 KB and 8 KB bank counts in bytes 4 and 5, and
// the mapper's high nibble from byte 7 unless bits 1-3 of byte 7 mark that byte as junk.
InesHeader DecodeInesHeader(const uint8_t h[kInesHeaderSize], uint64_t fileSize);

}  // namespace quil
