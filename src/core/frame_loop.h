// One emulated frame, scanline by scanline: CPU slices, the board's scanline hook, sound blocks,
// rendering of the visible lines and the picture unit's line counter.
#pragma once

#include <array>
#include <cstdint>

#include "core/console.h"

namespace quil {

// Where a finished sound block goes (the audio stream, a WAV writer, a test); may be empty.
struct AudioSink {
    void (*queue)(void* context, const uint8_t* bytes, uint32_t count) = nullptr;
    void* context = nullptr;
};

// Everything the line loop needs besides the console. Built once per run by PrepareFrameLoop.
struct FrameLoop {
    // 16.16 targets: the whole line, and the MMC3 split one eighth into the line.
    int32_t lineTarget = 0;
    int32_t firstEighthTarget = 0;
    int32_t restTarget = 0;
    bool splitLine = false;  // the MMC3 board runs its hook one eighth into the line

    // Sound: produced only when enabled and the frame rate is limited.
    bool sound = false;
    bool stereo = false;
    uint8_t expansion = 0;  // ExpansionChip bits of the board's sound chips
    AudioSink audio;
    std::array<int16_t, 512> block{};

    // Runs one CPU slice of a line in place of RunCycles (same contract: whole instructions
    // until cycles >= target, then cycles -= target), for tools that must see every
    // instruction (traces, instruction limits). Empty for normal runs.
    void (*runSlice)(Console& c, int32_t target, void* context) = nullptr;
    void* sliceContext = nullptr;
    // The same for the cycle-accurate model: called before each instruction (or interrupt
    // entry) with sliceContext; returning false ends the frame there. Empty for normal runs.
    bool (*beforeInstruction)(Console& c, void* context) = nullptr;

    // Display surface for the visible lines: row n at hostPixels + n * hostPitch, or none.
    uint8_t* hostPixels = nullptr;
    uint32_t hostPitch = 0;
    int hostDepth = 0;
};

struct LineTargets {
    int32_t whole, firstEighth, rest;
};
LineTargets LineTargetsFor(bool isPal);

// Sound block sizes at lines 65, 130, 195 and 260.
int AudioBlockSamples(bool isPal, uint32_t line);
inline constexpr int SamplesPerFrame(bool isPal) {
    return isPal ? 882 : 735;
}

// Renders the sound block that ends at line (if any) into loop's sink and clocks the frame
// sequencer after it, when sound is on.
void RunSoundBlock(Console& c, FrameLoop& loop, uint32_t line);

// Sets the targets and the line split from the console's region and board.
void PrepareFrameLoop(const Console& c, FrameLoop& loop);
// Runs one scanline; returns true when the visible picture has just been completed (line 240).
bool RunScanline(Console& c, FrameLoop& loop);
// Runs the console's timing model until the visible picture is complete.
void RunFrame(Console& c, FrameLoop& loop);

}  // namespace quil
