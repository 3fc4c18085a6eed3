// The 64-colour master palette and the host colour tables of the 32 palette RAM entries.
#pragma once

#include <array>
#include <cstdint>
#include <cstdio>

#include "core/console.h"

namespace quil {

using MasterPalette = std::array<uint32_t, 64>;  // 0x00RRGGBB

const MasterPalette& BuiltInRgbPalette();
MasterPalette GenerateYuvPalette();
void InstallPalette(Console& c, bool useRgbTable);
void InstallPalette(Console& c, const MasterPalette& palette);
// Reads the first 192 bytes (64 RGB triples) of an open file and closes it; false when shorter.
bool LoadPaletteFile(Console& c, std::FILE* file);
void RebuildHostColours(Console& c);
void UpdateHostColour(Console& c, uint32_t index);

}  // namespace quil
