// Run-ahead: after each real frame the console is saved, run a few frames further with the
// input it holds now, and restored. The picture of the last frame ahead stays in the frame
// buffer to be shown, which hides that many frames of the game's own input lag. The frames
// ahead queue no sound (their sound unit still runs, so the game sees the same sound unit
// status); the sound comes from the real frames.
#pragma once

#include <cstdint>
#include <vector>

#include "core/console.h"
#include "core/frame_loop.h"

namespace quil {

inline constexpr uint32_t kMaxRunAheadFrames = 4;

struct RunAhead {
    uint32_t frames = 0;  // 0-4; 0 = off
    std::vector<uint8_t> saved;
};

// Sets the number of frames to run ahead (clamped to 0-4) and sizes the buffer once.
void ConfigureRunAhead(RunAhead& ahead, uint32_t frames);

// Call after a real frame and its input: runs ahead and restores. Does nothing when off.
void RunAheadFrames(RunAhead& ahead, Console& c, FrameLoop& loop);

// Runs one frame with the sound blocks produced but not queued.
void RunSilentFrame(Console& c, FrameLoop& loop);

}  // namespace quil
