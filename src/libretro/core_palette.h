// The palette option applied to the console, as the desktop program's Video options apply it.
#pragma once

#include "core/console.h"
#include "libretro/core_options.h"
#include "libretro/frontend.h"

namespace quil::libretro {

// Installs the palette the option names. The custom palette is read from the frontend's system
// folder (kCustomPaletteFile); when it cannot be read the reason is shown and the YUV palette
// is installed instead.
void InstallPaletteOption(Console& c, const Frontend& f, PaletteOption palette);

}  // namespace quil::libretro
