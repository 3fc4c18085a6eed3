#include "sound/audio_graph.h"

#include <algorithm>

namespace quil {
namespace {

int Sample(const uint8_t* frame, int channels, int bitsPerSample) {
    if (bitsPerSample == 8) {
        const int v = channels == 2 ? ((frame[0] + frame[1]) >> 1) : frame[0];
        return static_cast<int8_t>(v ^ 0x80) * 256;
    }
    const auto at = [&](int k) {
        return static_cast<int16_t>(frame[2 * k] | frame[2 * k + 1] << 8);
    };
    return channels == 2 ? (at(0) + at(1)) >> 1 : at(0);
}

}  // namespace

void AudioGraphPoints(const uint8_t* block, uint32_t samplesPerBlock, int channels,
                      int bitsPerSample, AudioGraphTrace& out) {
    out.count = 0;
    if (!block || (channels != 1 && channels != 2) || (bitsPerSample != 8 && bitsPerSample != 16))
        return;
    // Blocks shorter than the width would give a step of 0: take every frame then.
    const uint32_t step = std::max<uint32_t>(1, samplesPerBlock / kAudioGraphWidth);
    const uint32_t frameBytes = static_cast<uint32_t>(channels * bitsPerSample / 8);
    for (uint32_t i = 0; i * step < samplesPerBlock && out.count < kAudioGraphWidth; ++i) {
        const int s = Sample(block + i * step * frameBytes, channels, bitsPerSample);
        out.y[static_cast<size_t>(out.count++)] =
            static_cast<int16_t>(kAudioGraphCentre - s / kAudioGraphScale);
    }
}

void AudioGraphFeed::Feed(const uint8_t* block, uint32_t samplesPerBlock, int channels,
                          int bitsPerSample) {
    std::unique_lock<std::mutex> lock(mutex_, std::try_to_lock);
    if (!lock.owns_lock()) return;
    AudioGraphPoints(block, samplesPerBlock, channels, bitsPerSample, trace_);
    generation_.fetch_add(1, std::memory_order_release);
}

AudioGraphTrace AudioGraphFeed::Latest() {
    std::lock_guard<std::mutex> lock(mutex_);
    return trace_;
}

}  // namespace quil
