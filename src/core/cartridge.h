// Reading cartridge images: .nes files, zip archives holding one, IPS patches, the iNES header.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/console.h"

namespace quil {

enum class LoadResult { kLoaded = 0, kMissingOrCorrupt = 1, kBoardUnsupported = 2 };

// Largest image we accept from a file, a zip entry or an IPS patch's growth.
inline constexpr uint32_t kMaxImageSize = 16u << 20;

uint32_t BankMask(uint32_t count);

// Reads path (".zip" by its extension, anything else as a raw image), applies a sibling IPS
// patch when applyIps is set, decodes the header and selects the board.
LoadResult LoadCartridgeImage(Console& c, const std::string& path, bool applyIps);
// The part of LoadCartridgeImage after the file is read and patched: decodes the header of an
// image held in memory, checks its size, selects the board and builds the pattern cache.
LoadResult LoadCartridgeFromMemory(Console& c, std::vector<uint8_t> image);
// Applies an IPS patch from an open file to image; true when it ended with its end record.
bool ApplyIpsPatch(std::FILE* patch, std::vector<uint8_t>& image);
void UnloadCartridgeImage(Console& c);
// Copies the 512-byte trainer of the loaded image (when it has one) to save RAM $7000-$71FF.
// Loading does this; a power-up that clears save RAM afterwards must do it again.
void CopyTrainerToSaveRam(Console& c);
// True when the file (or an entry of the zip) carries an iNES header; fills header and size.
bool ProbeRomFile(const std::string& path, uint32_t& size, uint8_t header[16]);

}  // namespace quil
