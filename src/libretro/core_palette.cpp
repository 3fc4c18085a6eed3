#include "libretro/core_palette.h"

#include <string>

#include "shell/settings.h"
#include "shell/video_options.h"

namespace quil::libretro {

void InstallPaletteOption(Console& c, const Frontend& f, PaletteOption palette) {
    Settings settings;
    const char* system = nullptr;
    std::string error;
    switch (palette) {
        case PaletteOption::kCustom:
            // The frontend's system folder stands for the home folder whose palettes folder the
            // desktop program reads.
            if (Environment(f, RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY, &system) && system) {
                error = ApplyPaletteChoice(c, settings, system, PaletteChoice::kCustom,
                                           kCustomPaletteFile);
            } else {
                error = kPaletteUnreadable;
            }
            if (error.empty()) return;
            ShowMessage(f, error, MessageKind::kError);
            break;
        case PaletteOption::kRgb:
            ApplyPaletteChoice(c, settings, {}, PaletteChoice::kRgb, {});
            return;
        case PaletteOption::kYuv:
            break;
    }
    ApplyPaletteChoice(c, settings, {}, PaletteChoice::kYuv, {});
}

}  // namespace quil::libretro
