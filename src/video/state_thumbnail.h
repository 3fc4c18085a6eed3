// The small picture kept beside a state file written by Quil: "NAME.qst.png" next to
// "NAME.qst", so the state file itself keeps its layout. The slot menu shows it.
#pragma once

#include <cstdint>
#include <string>

#include "video/png_writer.h"

namespace quil {

inline constexpr int kThumbnailWidth = 128;
inline constexpr int kThumbnailHeight = 112;

// The side file's path for a state file.
std::string StateThumbnailPath(const std::string& statePath);

// The shown picture (render buffer rows 8-231, 0x00RRGGBB) at half size, each pixel the mean
// of four.
RgbPicture MakeThumbnail(const uint32_t* renderBuffer);

// Writes the thumbnail beside the state file; false when it could not be written.
bool WriteStateThumbnail(const std::string& statePath, const uint32_t* renderBuffer);

}  // namespace quil
