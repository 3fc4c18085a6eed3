// The NSF player thread. It is the emulation thread (core/emulation_thread.h) with the
// player's frame in place of the console's scanline loop, so the lock, the run flag, pause,
// step, focus handling and pacing are the same; only the frame differs:
//   1. the play routine and four sound blocks (NsfPlayFrame);
//   2. controller 1: Right or Left held waits 100 ms, then changes the song;
//   3. unless the window is minimised, the information screen is drawn and shown.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "core/emulation_thread.h"
#include "nsf/nsf_font.h"
#include "nsf/nsf_player.h"

namespace quil {

inline constexpr uint32_t kNsfSongChangeWaitMs = 100;

// What the shell plugs in; every entry is optional.
struct NsfThreadHost {
    // Sets c.ports.padState[0] to controller 1's buttons for this frame.
    std::function<void(Console&)> readInput;
    // True while the main window is minimised: the screen is then neither drawn nor shown.
    std::function<bool()> minimised;
    // Shows the frame just drawn (PresentFrame).
    std::function<void(Console&)> presentFrame;
    std::function<void(double framesPerSecond)> reportFps;
    std::function<void(const char* text)> setPauseStatus;
    std::function<std::string(bool pauseCommand)> pausedText;  // as EmulationHost's
    std::function<uint32_t()> nowMs;
    std::function<void(uint32_t)> sleepMs;
};

// Steps 1-3 of a frame for a host that runs the player on its own EmulationThread (through
// EmulationHost::runFrame); the screen goes to surface.
void RunNsfThreadFrame(Console& c, NsfPlayer& p, FrameLoop& loop, const NsfThreadHost& host,
                       const HostSurface& surface);

class NsfThread {
public:
    NsfThread(Console& console, NsfPlayer& player, NsfThreadHost host);
    NsfThread(const NsfThread&) = delete;
    NsfThread& operator=(const NsfThread&) = delete;

    // Pause, Step, focus, requests, the lock and the run state, as for a cartridge.
    EmulationThread& thread() { return thread_; }
    // Sound settings (sound, stereo, audio) and the display surface (hostPixels, hostPitch,
    // hostDepth) are read from here as the emulation loop reads them. Without a surface the
    // screen is drawn into screenPixels().
    FrameLoop& loop() { return thread_.loop(); }
    const uint32_t* screenPixels() const { return screen_.data(); }

    // Starts playing at 60 frames a second (the NTSC rate, paced, whatever the region).
    void Start();
    void Stop();
    bool running() const { return thread_.running(); }
    // System > Reset for an NSF: stops the thread, restarts the current song and starts again.
    void Reset();

private:
    EmulationHost MakeHost();
    HostSurface Surface();

    Console& c_;
    NsfPlayer& player_;
    NsfThreadHost host_;
    std::vector<uint32_t> screen_;
    EmulationThread thread_;
};

}  // namespace quil
