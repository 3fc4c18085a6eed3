#include "nsf/nsf_thread.h"

#include <chrono>
#include <thread>

#include "nsf/nsf_screen.h"

namespace quil {

namespace {

constexpr int kScreenWidth = 256;
constexpr int kScreenHeight = 240;

}  // namespace

void RunNsfThreadFrame(Console& c, NsfPlayer& p, FrameLoop& loop, const NsfThreadHost& host,
                       const HostSurface& surface) {
    NsfPlayFrame(c, p, loop);

    if (host.readInput) host.readInput(c);
    const uint8_t pad = c.ports.padState[0];
    if (NsfSongButtonHeld(pad)) {
        // Holding a direction steps one song about every 100 ms.
        if (host.sleepMs) {
            host.sleepMs(kNsfSongChangeWaitMs);
        } else {
            std::this_thread::sleep_for(std::chrono::milliseconds(kNsfSongChangeWaitMs));
        }
        NsfSelectSong(c, p, pad);
    }

    if (!(host.minimised && host.minimised())) DrawNsfScreen(p, surface);
}

NsfThread::NsfThread(Console& console, NsfPlayer& player, NsfThreadHost host)
    : c_(console),
      player_(player),
      host_(std::move(host)),
      screen_(kScreenWidth * kScreenHeight, 0),
      thread_(console, MakeHost()) {}

EmulationHost NsfThread::MakeHost() {
    EmulationHost h;
    h.runFrame = [this](Console& c) { RunNsfThreadFrame(c, player_, loop(), host_, Surface()); };
    h.presentFrame = [this](Console& c) {
        if (host_.presentFrame && !(host_.minimised && host_.minimised())) host_.presentFrame(c);
    };
    h.reportFps = host_.reportFps;
    h.setPauseStatus = host_.setPauseStatus;
    h.pausedText = host_.pausedText;
    h.nowMs = host_.nowMs;
    h.sleepMs = host_.sleepMs;
    return h;
}

HostSurface NsfThread::Surface() {
    FrameLoop& l = thread_.loop();
    HostSurface s;
    if (l.hostPixels) {
        s.pixels = l.hostPixels;
        s.pitch = l.hostPitch;
        s.depth = l.hostDepth;
    } else {
        s.pixels = reinterpret_cast<uint8_t*>(screen_.data());
        s.pitch = kScreenWidth * 4;
        s.depth = 32;
    }
    return s;
}

void NsfThread::Start() {
    Stop();
    c_.isPal = false;
    thread_.limitFps = true;
    thread_.Start();
}

void NsfThread::Stop() {
    thread_.Stop();
}

void NsfThread::Reset() {
    Stop();
    StartSong(c_, player_);
    Start();
}

}  // namespace quil
