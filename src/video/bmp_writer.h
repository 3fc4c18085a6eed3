// Screenshots: the visible picture of the render buffer as an uncompressed bottom-up BMP file,
// under the first free name "snap%04i.bmp" of the screenshot folder.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "video/display_geometry.h"

namespace quil {

// The whole file for a rectangle of a render buffer of the given depth: 32 and 24 bits and
// 15-bit 5-5-5 copied, 16-bit 5-6-5 converted to 5-5-5 (16 bits a pixel in the file). None for
// any other depth.
std::optional<std::vector<uint8_t>> EncodeBmp(const uint8_t* pixels, uint32_t pitch, int depth,
                                              const PixelRect& rect);

// The first "snap%04i.bmp" number from 1 up that does not exist in the folder.
int NextScreenshotNumber(const std::filesystem::path& folder);
std::string ScreenshotName(int number);

// Writes the rectangle to the next free name; the number, or -1 when no image could be made or
// the file could not be written (no file is left behind then).
int SaveScreenshot(const uint8_t* pixels, uint32_t pitch, int depth, const PixelRect& rect,
                   const std::filesystem::path& folder);

// Serves a screenshot request: creates the folder when missing, saves the visible picture
// (0, 8)-(256, 232), and returns the status text: "Captured screen: snap%04i.bmp" or "Failed to
// write image file to disk".
std::string CaptureScreenshot(const uint8_t* pixels, uint32_t pitch, int depth,
                              const std::filesystem::path& folder);

}  // namespace quil
