#include "sound/audio_pacing.h"

#include <mutex>

namespace quil {

std::optional<uint32_t> QueuedAudioBytes(AudioStream& s) {
    if (s.running.load() != kAudioRunning) return std::nullopt;
    std::lock_guard<std::mutex> lock(s.queueMutex);
    uint32_t bytes = s.fillOffset;
    for (const AudioQueueNode* n = s.readyHead; n; n = n->next) bytes += s.blockBytes;
    if (s.readyHead) bytes -= s.readOffset;
    return bytes;
}

uint32_t SteeredClock::Now(uint64_t realMicros, std::optional<uint32_t> queued, uint32_t low,
                           uint32_t high) {
    if (!started_) {
        started_ = true;
        lastReal_ = realMicros;
        steeredMicros_ = realMicros;
    }
    const uint64_t delta = realMicros > lastReal_ ? realMicros - lastReal_ : 0;
    lastReal_ = realMicros;
    // The rate chosen at the previous reading applies to the time since then.
    steeredMicros_ += delta * static_cast<uint64_t>(rate_) / 1000;
    if (!queued) {
        rate_ = 1000;
    } else if (*queued < low) {
        rate_ = 1005;
    } else if (*queued > high) {
        rate_ = 995;
    } else {
        rate_ = 1000;
    }
    return static_cast<uint32_t>(steeredMicros_ / 1000);
}

}  // namespace quil
