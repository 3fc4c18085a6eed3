// The filter step of the drawing methods 1-6: draws one frame's visible picture into the filter
// buffer through the method's filter. The magnifiers read 32-bit host pixels; the NTSC methods
// read the frame buffer's NES colour indices. The NTSC state (32 KB) is allocated once and
// rebuilt only when the preset changes, so a frame allocates nothing.
#pragma once

#include <cstdint>
#include <memory>

#include "video/filters/nes_ntsc.h"

namespace quil {

// The visible picture, lines 8-231 (256 x 224).
struct FilterSource {
    const uint32_t* pixels = nullptr;  // 0x00RRGGBB from render line 8; rows pitch bytes apart
    long pitch = 0;
    const uint8_t* indices = nullptr;  // NES colour indices from frame buffer row 8, 256 a row
};

// Where the filter writes: width x height 32-bit pixels, rows packed (the filter buffer sized
// by FilterBufferSize).
struct FilterTarget {
    uint32_t* pixels = nullptr;
    int width = 0;
    int height = 0;
};

// The preset of an NTSC method (4-6); null for every other method.
const NesNtscSetup* NtscPresetFor(int method);

class FilterBlit {
public:
    FilterBlit();

    // Builds the NTSC state for the preset of an NTSC method unless it was the last one built
    // (a few milliseconds); other methods need nothing. Run does this too; calling it ahead of
    // the frames keeps the cost out of a frame.
    void Prepare(int method);

    // One frame of method 1-6 into the target. The NTSC burst phase alternates 0, 1 with each
    // NTSC frame, and stays 0 when the preset merges fields. hq with a buffer width no hqx
    // filter fits (a 256 x 224 picture) copies the picture point-scaled instead.
    void Run(int method, const FilterSource& source, const FilterTarget& target);

    // The burst phase the next NTSC frame gets.
    int burstPhase() const { return burstPhase_; }

private:
    std::unique_ptr<NesNtscState> ntsc_;
    NesNtscSetup setup_{};  // the preset copy the state was built from
    int ntscMethod_ = -1;   // the method whose preset ntsc_ holds; -1 none yet
    int burstPhase_ = 0;
};

}  // namespace quil
