// An in-memory ring of the last frames' states, for playing a game backwards.
//
// The newest state is kept whole; each older one is kept as the difference to the state after
// it: the XOR of the two, run-length encoded (runs of equal bytes skipped, changed bytes stored).
// A frame of a game changes a few hundred bytes of its state, so a minute of states fits in a
// few megabytes. All buffers are sized once by ConfigureRewind; pushing and stepping back
// allocate nothing. The states come from the save-state serialiser, so whatever a board saves
// in a state file, rewinding restores.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "core/console.h"
#include "core/frame_loop.h"

namespace quil {

// The encoded states never take more than this; the oldest give way first.
inline constexpr uint32_t kRewindMemoryLimit = 32u << 20;

struct RewindEntry {
    uint32_t offset = 0;  // in the store
    uint32_t size = 0;
};

struct RewindRing {
    uint32_t maxFrames = 0;  // 0: rewinding is off
    // The encoded differences, oldest first, as a circular list over a circular byte store.
    std::unique_ptr<uint8_t[]> store;
    uint32_t storeSize = 0;
    uint32_t writeHead = 0;
    std::vector<RewindEntry> entries;
    uint32_t first = 0;
    uint32_t count = 0;
    // The newest state whole (stateSize bytes; 0 = none yet), the state being pushed and the
    // encoding of their difference.
    std::vector<uint8_t> newest;
    std::vector<uint8_t> incoming;
    std::vector<uint8_t> encoded;
    uint32_t stateSize = 0;
};

// Sizes the ring for the given number of frames (0 switches it off and frees it) and drops any
// states it held.
void ConfigureRewind(RewindRing& ring, uint32_t frames, uint32_t memoryLimit = kRewindMemoryLimit);
// Drops the states (another game, a state file restored, a reset).
void ClearRewind(RewindRing& ring);
inline bool RewindEnabled(const RewindRing& ring) {
    return ring.maxFrames != 0;
}
// Frames the ring can go back from the console's present state.
inline uint32_t RewindDepth(const RewindRing& ring) {
    return ring.count;
}
// Bytes the kept states take (the encoded differences and the newest state).
size_t RewindMemoryUsed(const RewindRing& ring);

// Keeps the console's state as the newest. Call at every frame end (and once before the first
// frame, so that the first frame can be shown again).
void PushRewindState(RewindRing& ring, Console& c);

// Goes back the given number of frames (as far as the ring reaches) and shows that frame: the
// state before it is restored and the frame is run again, with its sound dropped, so the
// console's picture and state are those the frame had. Returns the frames gone back.
uint32_t StepBack(RewindRing& ring, Console& c, FrameLoop& loop, uint32_t frames);

}  // namespace quil
