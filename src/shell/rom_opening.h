// The load of a cartridge file for the desktop program, kept apart from the settings header
// (whose region names clash with the loader's).
#pragma once

#include <functional>
#include <string>

#include "core/console.h"

namespace quil {

struct RomOpening {
    int regionSetting = 2;  // 0 NTSC, 1 PAL, 2 automatic
    std::function<void()> closeRunning;
    std::function<void(Console&)> loadCheats;
    std::function<bool(Console&, const std::string& path)> loadNsf;
    std::function<void(bool nsf)> start;
    std::function<void(const std::string& path, bool nsf)> loaded;
};

// LoadRomFile with the program's hooks; the load's messages go to status field 0. Without
// start the image is loaded and checked and left stopped (no thread, no recent lists).
bool OpenRom(Console& c, const RomOpening& opening, const std::string& path, bool start = true);

}  // namespace quil
