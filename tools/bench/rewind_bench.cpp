// Measures rewind and run-ahead on a busy game: the cost per frame of keeping every frame's
// state in the rewind ring, the ring's memory for 60 seconds, the cost of one frame played
// backwards, and the frame rate with 2 and 4 frames of run-ahead.
//
//   quil-bench-rewind [--frames N] [ROM]
//
// Without a ROM it runs the benchmarks' built-in busy cartridge.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "busy_cartridge.h"
#include "core/console.h"
#include "core/frame_loop.h"
#include "core/rewind_ring.h"
#include "core/run_ahead.h"

namespace {

using Clock = std::chrono::steady_clock;

void CountBytes(void* context, const uint8_t*, uint32_t count) {
    *static_cast<uint64_t*>(context) += count;
}

double Seconds(Clock::time_point since) {
    return std::chrono::duration<double>(Clock::now() - since).count();
}

int Usage() {
    std::fprintf(stderr, "usage: quil-bench-rewind [--frames N] [ROM]\n");
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    long frames = 3600;
    std::string rom;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--frames" && i + 1 < argc) {
            frames = std::strtol(argv[++i], nullptr, 10);
            if (frames <= 0) return Usage();
        } else if (!arg.empty() && arg[0] != '-' && rom.empty()) {
            rom = arg;
        } else {
            return Usage();
        }
    }

    auto console = std::make_unique<quil::Console>();
    quil::Console& c = *console;
    if (!quil::bench::LoadBenchCartridge(c, rom)) return 2;
    const long perSecond = c.isPal ? 50 : 60;

    quil::FrameLoop loop;
    quil::PrepareFrameLoop(c, loop);
    uint64_t soundBytes = 0;
    loop.sound = true;
    loop.audio = {CountBytes, &soundBytes};
    for (int i = 0; i < 60; ++i) quil::RunFrame(c, loop);  // past start-up

    // Plain frames, then the same number with every state pushed into a 60-second ring.
    Clock::time_point t = Clock::now();
    for (long i = 0; i < frames; ++i) quil::RunFrame(c, loop);
    const double plain = Seconds(t) / frames;

    quil::RewindRing ring;
    quil::ConfigureRewind(ring, static_cast<uint32_t>(60 * perSecond));
    // One lap of the ring first, so the measured frames are those of a warm ring.
    for (long i = 0; i < 60 * perSecond; ++i) {
        quil::RunFrame(c, loop);
        quil::PushRewindState(ring, c);
    }
    t = Clock::now();
    for (long i = 0; i < frames; ++i) {
        quil::RunFrame(c, loop);
        quil::PushRewindState(ring, c);
    }
    const double withRing = Seconds(t) / frames;
    const double megabytes = static_cast<double>(quil::RewindMemoryUsed(ring)) / (1 << 20);
    const uint32_t depth = quil::RewindDepth(ring);

    // Playing backwards: each shown frame restores the state before it and runs it again.
    const long backFrames = std::min<long>(frames, depth - 1);
    t = Clock::now();
    for (long i = 0; i < backFrames; ++i) quil::StepBack(ring, c, loop, 1);
    const double back = backFrames > 0 ? Seconds(t) / backFrames : 0;

    double ahead[2] = {};
    const uint32_t aheadFrames[2] = {2, 4};
    for (int k = 0; k < 2; ++k) {
        quil::RunAhead runAhead;
        quil::ConfigureRunAhead(runAhead, aheadFrames[k]);
        t = Clock::now();
        for (long i = 0; i < frames; ++i) {
            quil::RunFrame(c, loop);
            quil::RunAheadFrames(runAhead, c, loop);
        }
        ahead[k] = Seconds(t) / frames;
    }

    std::printf("%s, %ld frames, sound on\n", rom.c_str(), frames);
    std::printf("plain frame          %8.3f ms\n", plain * 1e3);
    std::printf("frame + rewind ring  %8.3f ms: rewind cost %.3f ms per frame\n", withRing * 1e3,
                (withRing - plain) * 1e3);
    std::printf("ring for 60 s        %8.2f MB in %u frames (%.0f bytes per frame)\n", megabytes,
                depth, depth ? megabytes * (1 << 20) / depth : 0.0);
    std::printf("frame played back    %8.3f ms\n", back * 1e3);
    for (int k = 0; k < 2; ++k) {
        std::printf("run-ahead %u          %8.3f ms: %8.1f frames/s\n", aheadFrames[k],
                    ahead[k] * 1e3, 1.0 / ahead[k]);
    }
    return 0;
}
