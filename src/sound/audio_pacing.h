// Keeps the emulation in step with the sound device. The frame pacing runs on a clock that
// follows real time, except that it runs half a percent fast while the audio queue holds less
// than one block and half a percent slow while it holds more than two. The device's own clock
// then decides the long-run frame rate: the queue neither runs dry (a gap, heard as a crackle)
// nor fills up (the producer would block and frames would arrive in bursts).
#pragma once

#include <cstdint>
#include <optional>

#include "sound/audio_stream.h"

namespace quil {

// Bytes waiting in the queue: the ready blocks (less what the device already took of the first)
// and the block being filled. None while the stream is not running.
std::optional<uint32_t> QueuedAudioBytes(AudioStream& s);

class SteeredClock {
public:
    // Milliseconds of the pacing clock at a real time in microseconds. queued is the audio queue
    // level (none: no sound, plain real time); low and high are the levels below and above which
    // the clock runs fast and slow. The clock never goes backwards.
    uint32_t Now(uint64_t realMicros, std::optional<uint32_t> queued, uint32_t low, uint32_t high);
    // The current rate in thousandths of real time (995, 1000 or 1005).
    int rate() const { return rate_; }

private:
    bool started_ = false;
    uint64_t lastReal_ = 0;
    uint64_t steeredMicros_ = 0;
    int rate_ = 1000;
};

}  // namespace quil
