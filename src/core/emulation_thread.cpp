#include "core/emulation_thread.h"

#include <algorithm>
#include <chrono>
#include <string>

namespace quil {

EmulationThread::EmulationThread(Console& console, EmulationHost host)
    : c_(console), host_(std::move(host)) {}

EmulationThread::~EmulationThread() {
    Stop();
}

uint32_t EmulationThread::Now() const {
    if (host_.nowMs) return host_.nowMs();
    using namespace std::chrono;
    return static_cast<uint32_t>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

void EmulationThread::Sleep(uint32_t ms) const {
    if (host_.sleepMs) {
        host_.sleepMs(ms);
    } else {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    }
}

void EmulationThread::Start() {
    Stop();
    PrepareFrameLoop(c_, loop_);
    ClearRewind(rewind_);
    clearRewind_ = false;
    rewindShown_ = false;
    StartPacing(pacer_, c_.isPal, Now());
    requestWord_.fetch_and(~kStateRequests);
    emulationState_ = kEmulationRunning;
    thread_ = std::thread([this] { Run(); });
}

void EmulationThread::Stop() {
    if (!thread_.joinable()) {
        emulationState_ = kEmulationNone;
        return;
    }
    emulationState_ = kEmulationStopRequested;
    {
        std::lock_guard<std::mutex> lock(pauseLock_);
        ResumeLocked();
    }
    // Every wait inside a frame is bounded (the audio queue gives up after 500 ms), so the
    // thread always reaches the end of its loop; joining is safe and never leaks it.
    thread_.join();
    emulationState_ = kEmulationNone;
}

void EmulationThread::Run() {
    std::unique_lock<std::mutex> lock(emulationLock_);
    while (emulationState_.load() == kEmulationRunning) {
        if (clearRewind_.exchange(false)) ClearRewind(rewind_);
        if (host_.runFrame) {
            host_.runFrame(c_);
            if (host_.readInput) host_.readInput(c_);
        } else if (!RewindFrame()) {
            // The state before the first frame is kept too, so that frame can be shown again.
            if (RewindDepth(rewind_) == 0) PushRewindState(rewind_, c_);
            RunFrame(c_, loop_);
            if (host_.readInput) host_.readInput(c_);
            PushRewindState(rewind_, c_);
            RunAheadFrames(ahead_, c_, loop_);
        }
        if (host_.presentFrame) host_.presentFrame(c_);
        lock.unlock();
        FrameEnd();
        lock.lock();
    }
    lock.unlock();
    if (host_.ended) host_.ended();
}

void EmulationThread::FrameEnd() {
    if (emulationState_.load() != kEmulationNone) {
        if (requestWord_.load() & kRequestStopMovie) {
            if (host_.stopMovie) host_.stopMovie(c_);
            requestWord_.fetch_and(~kRequestStopMovie);
        }
        if (requestWord_.load() & kRequestPause) PauseStep();
        if (requestWord_.load() & kStateRequests) {
            ServeStateRequests();
            requestWord_.fetch_and(~kRequestPause);
        }
    }
    if (host_.movieStep) host_.movieStep(c_);

    const uint32_t wait = PacingSleep(pacer_, Now(), limitFps.load());
    if (wait) Sleep(wait);
    if (auto rate = PacingReport(pacer_, Now()); rate && host_.reportFps) host_.reportFps(*rate);
}

void EmulationThread::ServeStateRequests() {
    // Whoever takes the bits serves them, so a request is never served twice.
    const uint32_t bits = requestWord_.fetch_and(~kStateRequests) & kStateRequests;
    if (bits && host_.serveStateRequest) host_.serveStateRequest(c_, bits);
    // A restored state is not the frame after the ring's newest one.
    if (bits & (kRequestRestoreState | kRequestRestoreFrom)) clearRewind_ = true;
}

void EmulationThread::ConfigureFrameExtras(uint32_t rewindFrames, uint32_t runAheadFrames) {
    const bool ownFrame = static_cast<bool>(host_.runFrame);
    if (ownFrame) rewindFrames = runAheadFrames = 0;
    if (rewindFrames != rewind_.maxFrames) ConfigureRewind(rewind_, rewindFrames);
    ConfigureRunAhead(ahead_, runAheadFrames);
}

// Plays one frame backwards while the rewind key is held; false to run a frame as usual.
bool EmulationThread::RewindFrame() {
    const bool rewinding = rewindHeld_.load() && RewindEnabled(rewind_) &&
                           !(host_.rewindBlocked && host_.rewindBlocked());
    if (rewinding != rewindShown_) {
        rewindShown_ = rewinding;
        if (host_.showRewinding) host_.showRewinding(rewinding);
    }
    if (!rewinding) return false;
    StepBack(rewind_, c_, loop_, std::clamp<uint32_t>(rewindSpeed.load(), 1, 2));
    return true;
}

void EmulationThread::PauseStep() {
    std::unique_lock<std::mutex> lock(pauseLock_);
    if (!(requestWord_.load() & kRequestPause)) return;
    threadSuspended_ = true;
    requestWord_.fetch_and(~kRequestPause);
    resumed_.wait(lock, [this] { return !threadSuspended_; });
}

void EmulationThread::ResumeLocked() {
    threadSuspended_ = false;
    resumed_.notify_all();
}

void EmulationThread::TogglePause() {
    // Looked up before the lock: the lookup may read the language file.
    const std::string pausedText = host_.pausedText ? host_.pausedText(true) : std::string();
    std::lock_guard<std::mutex> lock(pauseLock_);
    pauseChecked_ = !pauseChecked_;
    if (pauseChecked_) {
        requestWord_.fetch_or(kRequestPause);
        if (host_.setPauseStatus) host_.setPauseStatus(pausedText.c_str());
    } else {
        if (threadSuspended_) {
            ResumeLocked();
        } else {
            requestWord_.fetch_and(~kRequestPause);
        }
        threadSuspended_ = false;
        if (host_.setPauseStatus) host_.setPauseStatus("");
    }
}

void EmulationThread::Step() {
    std::lock_guard<std::mutex> lock(pauseLock_);
    requestWord_.fetch_or(kRequestPause);
    ResumeLocked();
}

void EmulationThread::Request(uint32_t bits) {
    const uint32_t before = requestWord_.fetch_or(bits);
    if ((bits & kStateRequests) && ((before & kRequestPause) || threadSuspended())) {
        // A paused thread would not see the request: serve it here, between frames.
        std::lock_guard<std::mutex> lock(emulationLock_);
        ServeStateRequests();
    }
}

bool EmulationThread::threadSuspended() {
    std::lock_guard<std::mutex> lock(pauseLock_);
    return threadSuspended_;
}

void EmulationThread::FocusLost(bool sleepInBackground, bool netplayActive) {
    if (!sleepInBackground || netplayActive || !running()) return;
    const std::string pausedText = host_.pausedText ? host_.pausedText(false) : std::string();
    std::lock_guard<std::mutex> lock(pauseLock_);
    if (!threadSuspended_) {
        if (host_.setPauseStatus) host_.setPauseStatus(pausedText.c_str());
        requestWord_.fetch_or(kRequestPause);
    }
}

void EmulationThread::FocusGained() {
    std::lock_guard<std::mutex> lock(pauseLock_);
    if (pauseChecked_) return;
    if (threadSuspended_) {
        ResumeLocked();
    } else {
        requestWord_.fetch_and(~kRequestPause);
    }
}

}  // namespace quil
