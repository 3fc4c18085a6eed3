// Finished frames from the emulation thread to the window, through three slots: the producer
// fills its back slot and publishes it; the window takes the newest published slot as its front
// and paints from it for as long as it likes. Only the three slot numbers change hands under the
// mutex, so neither side ever waits for the other's drawing, and the window never sees a frame
// that is still being written.
#pragma once

#include <array>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace quil {

struct FrameSlot {
    std::vector<uint32_t> pixels;  // width x height, rows packed, 0xFFRRGGBB
    int width = 0;
    int height = 0;
    uint64_t serial = 0;  // counts published frames from 1
    // The full-screen message to draw over this frame (empty: none).
    std::string message;

    // Sizes the buffer (allocating only when it grows).
    void Resize(int w, int h);
};

class FrameExchange {
public:
    // Producer: the slot to fill, then Publish to hand it over.
    FrameSlot& Back() { return slots_[back_]; }
    void Publish();

    // Consumer: the newest published frame, or null before the first. The slot stays the
    // consumer's until its next call.
    const FrameSlot* Front();
    // True when a frame newer than the consumer's front is waiting.
    bool HasNewFrame();

    // Forgets every frame (no game): Front gives null until the next Publish. Call only while
    // the producer is stopped.
    void Clear();

private:
    std::mutex mutex_;
    std::array<FrameSlot, 3> slots_;
    int back_ = 0;
    int ready_ = 1;
    int front_ = 2;
    bool fresh_ = false;     // ready_ holds a frame the consumer has not taken
    bool hasFront_ = false;  // front_ holds a published frame
    uint64_t serial_ = 0;
};

}  // namespace quil
