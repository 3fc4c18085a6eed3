// Battery-backed cartridge RAM kept on disk between runs.
#pragma once

#include "core/console.h"

namespace quil {

// Reads the battery file into save RAM (or board RAM); true when read or absent.
bool LoadBatteryRam(Console& c);
// Writes save RAM (or board RAM) to the battery file; true when written.
bool SaveBatteryRam(Console& c);

}  // namespace quil
