// A game running inside the frontend: the console (or the NSF player) with its frame loop, the
// picture and sound of each frame as the frontend takes them, the two ports and the cheats.
//
// A frame runs as in quil-run: the controllers are read between frames, then the console runs
// its scanlines with the frame loop drawing host rows straight into the picture, which the
// frontend is handed as it stands (no copy on our side). The sound blocks of the frame are
// gathered as interleaved stereo, the one conversion the API asks for, and handed over in one
// batch.
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <string>

#include "cheats/cheat_list.h"
#include "core/console.h"
#include "core/frame_loop.h"
#include "libretro/core_options.h"
#include "libretro/frontend.h"
#include "libretro/port_input.h"
#include "nsf/nsf_player.h"

namespace quil::libretro {

inline constexpr int kPictureWidth = 256;
inline constexpr int kPictureHeight = 240;
inline constexpr int kCroppedLines = 8;  // lines hidden at the top and at the bottom
// The console's frame rates and the sound's: every frame brings SamplesPerFrame samples.
inline constexpr double kNtscFrameRate = 60.0988138;
inline constexpr double kPalFrameRate = 50.0069789;

struct CoreGame {
    std::unique_ptr<Console> console = std::make_unique<Console>();
    FrameLoop loop;
    NsfPlayer nsf;
    bool playsNsf = false;
    CheatList cheats;
    PortInput ports;
    CoreOptions options;  // those in force
    // The render buffer (0x00RRGGBB, 256 x 240), also what the Zapper's light test looks at.
    std::array<uint32_t, kPictureWidth * kPictureHeight> picture{};
    std::array<int16_t, 2 * SamplesPerFrame(true)> sound{};
    uint32_t soundFrames = 0;
    uint32_t songChangeWait = 0;  // NSF: frames until a held direction changes the song again
};

// Opens a cartridge (.nes, .zip; an IPS patch beside it applies) or an NSF file under the
// options and powers it up. On failure the loader's message is shown through the frontend and
// false returned.
bool LoadGame(CoreGame& g, const Frontend& f, const std::string& path, const CoreOptions& o);
// Closes the game (the frontend keeps the battery RAM itself).
void UnloadGame(CoreGame& g);
// The console's reset button; an NSF file starts its song again.
void ResetGame(CoreGame& g, const Frontend& f, const CoreOptions& o);
// One frame: ports, emulation, picture and sound to the frontend.
void RunGameFrame(CoreGame& g, const Frontend& f);
// Applies changed options: palette and crop at once; region and timing model wait for the next
// load or reset. True when the picture's geometry changed.
bool ApplyOptions(CoreGame& g, const Frontend& f, const CoreOptions& o);

retro_game_geometry Geometry(const CoreGame& g);
retro_system_av_info AvInfo(const CoreGame& g);

}  // namespace quil::libretro
