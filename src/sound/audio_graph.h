// The audio graph's trace: each block the output stream completes is drawn as one polyline of
// up to 245 points across a 245 x 128 picture, centre line at y = 64. The producer (the
// emulation or NSF thread) computes the points into a small fixed buffer; the window takes a
// copy when it paints. The producer never allocates and never waits: when the window is copying
// just then, that block is skipped.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <mutex>

namespace quil {

inline constexpr int kAudioGraphWidth = 245;
inline constexpr int kAudioGraphHeight = 128;
inline constexpr int kAudioGraphCentre = 64;
inline constexpr int kAudioGraphScale = 390;  // sample units per pixel

struct AudioGraphTrace {
    std::array<int16_t, kAudioGraphWidth> y{};  // point i is (i, y[i])
    int count = 0;
};

// The points of one block of samplesPerBlock frames (16-bit or 8-bit, mono or stereo): a
// point every samplesPerBlock / 245 frames (at least every frame), the frame's sample s (the
// average of left and right in stereo; 8-bit samples recentred and scaled to 16 bits) at
// y = 64 - s / 390, truncated towards zero. Points beyond x = 244 would not be seen and are
// left out.
void AudioGraphPoints(const uint8_t* block, uint32_t samplesPerBlock, int channels,
                      int bitsPerSample, AudioGraphTrace& out);

// The hand-over between the producer and the window.
class AudioGraphFeed {
public:
    // Producer: the points of a completed block; skipped when the window is copying.
    void Feed(const uint8_t* block, uint32_t samplesPerBlock, int channels, int bitsPerSample);
    // Window: the number of blocks fed so far (a change means a new trace to draw).
    uint32_t generation() const { return generation_.load(std::memory_order_acquire); }
    // Window: a copy of the latest trace.
    AudioGraphTrace Latest();

private:
    std::mutex mutex_;
    AudioGraphTrace trace_;
    std::atomic<uint32_t> generation_{0};
};

}  // namespace quil
