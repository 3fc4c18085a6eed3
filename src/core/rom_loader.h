// Opening a file named by the user: a cartridge image (.nes, .zip) or an NSF file (.nsf).
#pragma once

#include <cstdio>
#include <functional>
#include <string>

#include "core/console.h"

namespace quil {

inline constexpr int kRegionNtsc = 0;
inline constexpr int kRegionPal = 1;
inline constexpr int kRegionAutomatic = 2;

// The message of a file that cannot be read or is no cartridge image.
inline constexpr const char* kMissingOrCorruptText = "Error: file missing or corrupt";

// What the program around the console does during a load. Every hook may be left empty.
struct RomLoadHost {
    int regionSetting = kRegionAutomatic;  // 0 NTSC, 1 PAL, 2 automatic (tags in the path)
    bool applyIps = true;                  // apply Game.ips beside Game.nes / Game.zip

    // Stops whatever runs and closes the game (emulation thread, battery file, cheats, unload;
    // or the NSF player). Without it the battery file is written and the image unloaded here.
    std::function<void(Console&)> closeRunning;
    // Status-bar text; every message of a load goes to field 0.
    std::function<void(int field, const std::string& text)> setStatusText;
    // Loads the cheat list of the game just read.
    std::function<void(Console&)> loadCheats;
    // The NSF player: true when it took the file. Without it NSF files fail to load.
    std::function<bool(Console&, const std::string& path)> loadNsf;
    // Called after the power-up of a started load: creates the emulation thread (cursor,
    // full screen); for an NSF file (nsf = true) the player's thread instead.
    std::function<void(Console&, bool nsf)> start;
    // Called at the end of a started load: recent files and folders, menus for a loaded game.
    std::function<void(const std::string& path, bool nsf)> loaded;
};

// Opens path: true on success. With start set the console is powered up and host.start runs;
// without it the image is loaded and checked and left stopped.
bool LoadRomFile(Console& c, RomLoadHost& host, const std::string& path, bool start);

// Region for a path under a region setting: 0 and 1 as they are, otherwise PAL when the whole
// path holds "(E)", "(F)", "(A)", "(I)", "(G)" or "(SW)" in any case, or a No-Intro region group
// whose every region is a PAL one ("(Europe)", "(Germany)", "(Europe, Australia)"). A NES 2.0
// header asking for PAL or Dendy timing also makes the automatic choice PAL (LoadRomFile).
uint32_t RegionForPath(const std::string& path, int regionSetting);

// The headless load used by quil-run: no threads or menus; each status message is printed to
// out as a line. The console is powered up on success.
bool LoadRomFileHeadless(Console& c, const std::string& path, std::FILE* out,
                         int regionSetting = kRegionAutomatic, bool applyIps = true,
                         const std::function<void(Console&)>& loadCheats = {});

}  // namespace quil
