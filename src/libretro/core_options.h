// The core's options as the frontend lists them: region, timing model, palette and overscan
// crop. Labels go through the language lookup, so they follow the frontend's language.
#pragma once

#include <cstdint>
#include <string>

#include "libretro/frontend.h"

namespace quil::libretro {

enum class RegionOption { kAutomatic, kNtsc, kPal };
enum class TimingModel { kScanline, kCycleAccurate };
enum class PaletteOption { kYuv, kRgb, kCustom };

struct CoreOptions {
    // Applied when a game is loaded, as the desktop program applies its region setting.
    RegionOption region = RegionOption::kAutomatic;
    // Fixed from one power-up to the next: applied at a load or a reset.
    TimingModel timing = TimingModel::kScanline;
    // Applied at once.
    PaletteOption palette = PaletteOption::kYuv;
    bool cropOverscan = true;  // 256 x 224 (the desktop window's lines 8-231) instead of 240
};

// The custom palette's file in the palettes folder of the frontend's system folder (192 bytes,
// 64 RGB triples: the desktop program's palette files).
inline constexpr const char* kCustomPaletteFile = "quil.pal";

// Hands the option list to the frontend (call from retro_set_environment).
void DeclareCoreOptions(const Frontend& f);
// The values the frontend holds now; an unknown or missing value counts as the default.
CoreOptions ReadCoreOptions(const Frontend& f);
// True when the player has changed an option since the last ReadCoreOptions.
bool CoreOptionsUpdated(const Frontend& f);

}  // namespace quil::libretro
