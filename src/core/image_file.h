// Reading the bytes of a cartridge image: a plain file, or the iNES entry of a zip archive.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quil {

// True when path ends in ext (".zip"), compared without regard to case.
bool HasExtension(const std::string& path, const char* ext);
// True when the 16 bytes start with "NES" $1A.
bool HasInesMagic(const uint8_t header[16]);

// Reads a whole regular file of at most kMaxImageSize bytes.
bool ReadImageFile(const std::string& path, std::vector<uint8_t>& out);
// Reads the first entry that starts with the iNES magic and is longer than 256 bytes; false when
// the archive cannot be read, holds no such entry, the entry is larger than kMaxImageSize, or its
// data is short or fails its CRC.
bool ReadZipImage(const std::string& path, std::vector<uint8_t>& out);
// The same entry search reading only the header; size is the entry's uncompressed size.
bool ProbeZipImage(const std::string& path, uint32_t& size, uint8_t header[16]);

}  // namespace quil
