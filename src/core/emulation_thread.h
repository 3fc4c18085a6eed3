// The emulation thread: runs frames while the user interface serves requests between them.
//
// The thread holds emulationLock while it emulates a frame and releases it from the moment the
// frame is shown until pacing is over, so the user-interface thread waits at most one frame for
// it. pauseLock guards the pause request bit and threadSuspended.
#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

#include "core/console.h"
#include "core/frame_loop.h"
#include "core/pacing.h"
#include "core/rewind_ring.h"
#include "core/run_ahead.h"

namespace quil {

inline constexpr uint32_t kRequestSaveState = 0x01;
inline constexpr uint32_t kRequestRestoreState = 0x02;
inline constexpr uint32_t kRequestSaveStateAs = 0x04;
inline constexpr uint32_t kRequestRestoreFrom = 0x08;
inline constexpr uint32_t kRequestScreenshot = 0x10;
inline constexpr uint32_t kRequestPause = 0x20;
inline constexpr uint32_t kRequestStopMovie = 0x40;
inline constexpr uint32_t kStateRequests = 0x0F;

inline constexpr int kEmulationNone = 0;
inline constexpr int kEmulationStopRequested = 1;
inline constexpr int kEmulationRunning = 2;

// What the shell plugs in; every entry is optional.
struct EmulationHost {
    // Runs one frame in place of the console's scanline loop (the NSF player's frame).
    std::function<void(Console&)> runFrame;
    // Builds the two controller bytes at the frame end. A netplay session replaces it with the
    // exchange with its peers.
    std::function<void(Console&)> readInput;
    // Shows the finished frame (and serves a pending screenshot request).
    std::function<void(Console&)> presentFrame;
    std::function<void(Console&)> stopMovie;
    // Serves the given $0F bits of requestWord (each request is served exactly once).
    std::function<void(Console&, uint32_t bits)> serveStateRequest;
    std::function<void(Console&)> movieStep;
    std::function<void(double framesPerSecond)> reportFps;
    std::function<void(const char* text)> setPauseStatus;  // status field 0; "" clears it
    // The text setPauseStatus shows for a pause by the Pause command (true) or by losing the
    // focus (false), in the user's language; looked up before any lock is taken. Default: "".
    std::function<std::string(bool pauseCommand)> pausedText;
    std::function<uint32_t()> nowMs;        // default: steady clock
    std::function<void(uint32_t)> sleepMs;  // default: this_thread::sleep_for
    // Runs on the thread when its loop has ended (a netplay game ends with it).
    std::function<void()> ended;
    // True while rewinding must not happen (a movie plays or records, a netplay game runs).
    std::function<bool()> rewindBlocked;
    // The rewind indicator on (true) or off, on the emulation thread when it changes.
    std::function<void(bool shown)> showRewinding;
};

class EmulationThread {
public:
    EmulationThread(Console& console, EmulationHost host);
    ~EmulationThread();
    EmulationThread(const EmulationThread&) = delete;
    EmulationThread& operator=(const EmulationThread&) = delete;

    FrameLoop& loop() { return loop_; }
    std::mutex& emulationLock() { return emulationLock_; }

    void Start();
    void Stop();
    bool running() const { return emulationState_.load() != kEmulationNone; }
    int emulationState() const { return emulationState_.load(); }

    // Menu commands.
    void TogglePause();
    bool pauseChecked() const { return pauseChecked_; }
    void Step();
    // Sets request bits; state requests are served at once when the thread is paused.
    void Request(uint32_t bits);
    uint32_t requestWord() const { return requestWord_.load(); }
    // Clears the given request bits and returns those that were set (the display takes the
    // screenshot request this way while it presents a frame).
    uint32_t TakeRequests(uint32_t bits) { return requestWord_.fetch_and(~bits) & bits; }
    bool threadSuspended();
    void FocusLost(bool sleepInBackground, bool netplayActive);
    void FocusGained();

    std::atomic<bool> limitFps{true};

    // Rewind ring of rewindFrames frames (0 = off) and run-ahead of 0-4 frames; both are left
    // off by a thread with its own frame (runFrame). Call while the thread is stopped or with
    // the emulation lock held; the ring is emptied at every start.
    void ConfigureFrameExtras(uint32_t rewindFrames, uint32_t runAheadFrames);
    // While held, each frame goes back rewindSpeed frames through the ring instead of running.
    void SetRewindHeld(bool held) { rewindHeld_ = held; }
    std::atomic<uint32_t> rewindSpeed{1};

private:
    void Run();
    void FrameEnd();
    void PauseStep();
    void ServeStateRequests();
    bool RewindFrame();
    void ResumeLocked();
    uint32_t Now() const;
    void Sleep(uint32_t ms) const;

    Console& c_;
    EmulationHost host_;
    FrameLoop loop_;
    Pacer pacer_;
    std::thread thread_;
    std::mutex emulationLock_;
    std::mutex pauseLock_;
    std::condition_variable resumed_;
    std::atomic<uint32_t> requestWord_{0};
    std::atomic<int> emulationState_{kEmulationNone};
    bool threadSuspended_ = false;  // guarded by pauseLock_
    bool pauseChecked_ = false;     // the Pause menu item, guarded by pauseLock_
    // Owned by the thread while it runs.
    RewindRing rewind_;
    RunAhead ahead_;
    bool rewindShown_ = false;
    std::atomic<bool> rewindHeld_{false};
    // Set where a state is restored outside the lock; the ring is emptied before the next frame.
    std::atomic<bool> clearRewind_{false};
};

}  // namespace quil
