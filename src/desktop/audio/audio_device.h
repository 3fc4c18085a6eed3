// SDL's default audio output as the stream's sound device. SDL calls back from its own audio
// thread for each buffer it needs; the callback pulls the bytes with FillAudioSegment.
#pragma once

#include <cstdint>

#include "sound/audio_stream.h"

namespace quil {

struct SdlAudioDevice {
    uint32_t id = 0;  // SDL_AudioDeviceID; 0 while no device is open
    bool subsystemStarted = false;
};

// Hooks for AudioStream::device. The device opens at the stream's rate, channels and sample
// size (signed 16-bit in native order, or unsigned 8-bit) with a buffer of samplesPerBlock
// frames; SDL converts when the hardware differs. When SDL's audio cannot start or no device
// opens (a machine without sound) the reason goes to dsound.log and OpenAudioStream fails, so
// the caller closes the stream and runs silent. `device` must outlive the stream's use of it.
AudioDevice SdlAudioDeviceHooks(SdlAudioDevice& device);

}  // namespace quil
