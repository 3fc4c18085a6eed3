// A minimal PNG writer for 32-bit 0x00RRGGBB pictures (8-bit RGB, zlib-compressed).
#pragma once

#include <cstdint>
#include <string>

namespace quil {

// Writes width x height pixels whose rows lie pitch bytes apart; false if the file cannot be
// written.
bool WritePng(const std::string& path, int width, int height, const uint32_t* pixels, long pitch);

}  // namespace quil
