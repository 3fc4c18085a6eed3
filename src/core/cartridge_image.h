// The loaded cartridge: the file image, its decoded header and the memories a board maps.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace quil {

inline constexpr uint32_t kFlagVertical = 1u << 8;
inline constexpr uint32_t kFlagFourScreen = 1u << 13;
inline constexpr uint32_t kFlagTrainer = 1u << 14;
inline constexpr uint32_t kFlagBattery = 1u << 15;

struct CartridgeImage {
    std::vector<uint8_t> image;  // the whole file after any IPS patch, header included
    uint32_t imageSize = 0;
    uint32_t prgBanks = 0;  // 16 KB units
    uint32_t chrBanks = 0;  // 8 KB units; 0 = CHR RAM
    uint32_t flags = 0;     // bits 0-7 mapper, 8 vertical, 13 four-screen, 14 trainer, 15 battery
    uint32_t mapperNumber = 0;  // the header's whole mapper number (NES 2.0 goes beyond 255)
    uint8_t submapper = 0;      // NES 2.0 submapper; 0 for iNES 1.0
    bool nes2 = false;          // the header was read as NES 2.0
    // NES 2.0 byte 10 and 11: the PRG RAM (work and battery-backed together) and the CHR RAM the
    // board carries, in bytes; 0 when the header does not say (the boards keep their 8 KB then).
    uint32_t prgRamSize = 0;
    uint32_t chrRamSize = 0;
    bool timingPal = false;  // NES 2.0 byte 12 asks for PAL or Dendy timing
    uint32_t prgMask = 0;
    uint32_t chrMask = 0;
    uint8_t* prg = nullptr;  // into image
    uint8_t* chr = nullptr;  // into image; null with CHR RAM
    // Bytes actually present behind prg and chr (bank numbers are wrapped to stay inside them).
    uint32_t prgSize = 0;
    uint32_t chrSize = 0;

    std::array<uint8_t, 0x2000> saveRam{};
    std::vector<uint8_t> boardRam;  // 16 KB (kind 2) or 32 KB (kind 3), allocated by the board
    uint32_t boardRamKind = 0;
    // 32 KB a board assembles from PRG banks smaller than the CPU's 8 KB windows (mapper 31); its
    // windows show this copy, which the board rebuilds from its registers after a state load.
    std::vector<uint8_t> prgCopy;
    // Self-flashing boards: the PRG flash itself is what the battery file keeps.
    bool prgIsSaved = false;

    std::vector<uint8_t> chrCache;      // chrBanks x 32 KB of decoded pattern pixels
    std::vector<uint8_t> chrRam;        // 8 KB, allocated by MapChrRam on first use
    std::vector<uint8_t> chrRamPixels;  // 32 KB decoded form of chrRam

    std::string romBaseName;
    std::string stateFileName;
    uint32_t region = 0;  // 0 NTSC, 1 PAL
    uint32_t nsfMode = 0;

    uint32_t mapper() const { return flags & 0xFF; }
    bool loaded() const { return prg != nullptr; }
};

}  // namespace quil
