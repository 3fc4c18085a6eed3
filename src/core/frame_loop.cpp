#include "core/frame_loop.h"

#include "boards/board.h"
#include "cheats/rom_patches.h"
#include "core/cycle_frame_loop.h"
#include "cpu/cpu.h"
#include "ppu/ppu.h"
#include "ppu/renderer.h"
#include "sound/apu.h"
#include "sound/expansion_sound.h"

namespace quil {

namespace {

void EndOfLine(Console& c, FrameLoop& loop) {
    const uint32_t line = c.ppu.state.scanline;
    RunSoundBlock(c, loop, line);
    if (line < 240) {
        uint8_t* row = loop.hostPixels ? loop.hostPixels + line * loop.hostPitch : nullptr;
        RenderScanline(c, row, loop.hostDepth);
    }
    EndScanline(c, c.isPal);
    // Entering a new frame may have run the pre-render line's extra CPU cycles; the cheats hold
    // their values after those too (holding them again without such cycles changes nothing).
    if (c.ppu.state.scanline == 0) ApplyRamCheats(c);
}

inline void RunSlice(Console& c, FrameLoop& loop, int32_t target) {
    if (loop.runSlice) {
        loop.runSlice(c, target, loop.sliceContext);
    } else {
        RunCycles(c, target);
    }
    ApplyRamCheats(c);
}

}  // namespace

void RunSoundBlock(Console& c, FrameLoop& loop, uint32_t line) {
    if (!loop.sound) return;
    const int samples = AudioBlockSamples(c.isPal, line);
    if (samples <= 0) return;
    RenderAudioBlock(c, loop.block.data(), samples, c.isPal, loop.stereo, loop.expansion,
                     &c.apu.volumes);
    ClockQuarterFrame(c);
    if (line == 65 || line == 195) ClockHalfFrame(c);
    if (loop.audio.queue) {
        const uint32_t bytes = static_cast<uint32_t>(samples) * (loop.stereo ? 4 : 2);
        loop.audio.queue(loop.audio.context, reinterpret_cast<const uint8_t*>(loop.block.data()),
                         bytes);
    }
}

LineTargets LineTargetsFor(bool isPal) {
    // Single precision and truncation, as the line budget has always been computed.
    const float cyclesPerLine = isPal ? 106.5773f : 113.6667f;
    return {static_cast<int32_t>(cyclesPerLine * 65536.0f),
            static_cast<int32_t>(cyclesPerLine * 0.125f * 65536.0f),
            static_cast<int32_t>(cyclesPerLine * 0.875f * 65536.0f)};
}

int AudioBlockSamples(bool isPal, uint32_t line) {
    switch (line) {
        case 65:
        case 130:
        case 195:
            return isPal ? 220 : 184;
        case 260:
            return isPal ? 222 : 183;
        default:
            return 0;
    }
}

void PrepareFrameLoop(const Console& c, FrameLoop& loop) {
    const LineTargets t = LineTargetsFor(c.isPal);
    loop.lineTarget = t.whole;
    loop.firstEighthTarget = t.firstEighth;
    loop.restTarget = t.rest;
    loop.splitLine = BoardClocksMidLine(c.cart.mapper());
    loop.expansion = ExpansionSoundForMapper(c.cart.mapper());
}

bool RunScanline(Console& c, FrameLoop& loop) {
    if (loop.splitLine) {
        RunSlice(c, loop, loop.firstEighthTarget);
        if (c.board.scanlineHook) c.board.scanlineHook(c);
        RunSlice(c, loop, loop.restTarget);
    } else {
        if (c.board.scanlineHook) c.board.scanlineHook(c);
        RunSlice(c, loop, loop.lineTarget);
    }
    EndOfLine(c, loop);
    return c.ppu.state.scanline == 240;
}

void RunFrame(Console& c, FrameLoop& loop) {
    if (c.model == TimingModel::kCycleAccurate) {
        RunCycleFrame(c, loop);
        return;
    }
    while (!RunScanline(c, loop)) {
    }
}

}  // namespace quil
