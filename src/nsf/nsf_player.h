// The NSF player: loads a music file, calls its init routine for the chosen song and its play
// routine once a frame, renders the frame's sound and steps through the songs on controller 1.
//
// The frame step here is shared by the player thread (nsf_thread.h) and the headless runner.
#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>

#include "core/console.h"
#include "core/frame_loop.h"
#include "nsf/nsf_file.h"

namespace quil {

// The return address RunSubroutine plants: a routine is finished when PC reaches it.
inline constexpr uint16_t kNsfReturnAddress = 0x1A88;
// CPU time a routine may take before the player moves on without it: a frame for play (the
// CPU time of one NTSC frame), a few seconds for init. A routine that has not returned by then
// is left where it stands and continues, a frame's worth at a time, in the following frames
// (as a play routine that runs past the next vblank does on the console); play is called
// again only once it has returned.
inline constexpr uint32_t kNsfFrameCycles = 29781;
inline constexpr uint32_t kNsfInitCycles = 3 * 60 * kNsfFrameCycles;

// Controller 1 bits that change the song.
inline constexpr uint8_t kPadLeft = 0x40;
inline constexpr uint8_t kPadRight = 0x80;

struct NsfPlayer {
    bool loaded = false;
    NsfHeader header;
    uint32_t dataSize = 0;        // bytes in the music image
    uint32_t currentSong = 0;     // 0-based
    uint32_t frameCount = 0;      // frames since the song started
    bool routineRunning = false;  // the CPU is inside a routine that has not returned yet
};

using NsfErrorBox = std::function<void(const std::string& text)>;

// Reads and checks the file, installs its memory in the console and starts the starting song.
// A file without the NSF magic (or one that cannot be played) is refused silently; a file of
// another revision shows kNsfWrongRevisionText through errorBox.
bool LoadNsf(Console& c, NsfPlayer& p, const std::string& path, const NsfErrorBox& errorBox = {});
bool LoadNsfFromMemory(Console& c, NsfPlayer& p, std::span<const uint8_t> bytes,
                       const NsfErrorBox& errorBox = {});
// Frees the image, window and RAM and forgets the file.
void UnloadNsf(Console& c, NsfPlayer& p);

// Clears the console RAM, sets memory up afresh and runs the init routine of currentSong.
void StartSong(Console& c, NsfPlayer& p);

// One frame: the play routine (or the rest of a routine still running), then, when
// loop.sound is set, four sound blocks into loop.audio with the frame-sequencer clocks between
// them, as the emulation loop makes them.
void NsfPlayFrame(Console& c, NsfPlayer& p, FrameLoop& loop);

// True when the pad byte asks for another song (Right or Left held).
inline bool NsfSongButtonHeld(uint8_t pad) {
    return pad & (kPadLeft | kPadRight);
}
// Right steps to the next song, Left (without Right) to the previous one, both stopping at
// the ends; either restarts the (new) song and its time. False when neither is held.
bool NsfSelectSong(Console& c, NsfPlayer& p, uint8_t pad);

// Whole seconds of play of the current song.
inline uint32_t NsfElapsedSeconds(const NsfPlayer& p) {
    return p.frameCount / 60;
}

}  // namespace quil
