#include "desktop/audio/audio_device.h"

#include <SDL.h>

namespace quil {

namespace {

void SDLCALL PullAudio(void* userdata, Uint8* out, int len) {
    FillAudioSegment(*static_cast<AudioStream*>(userdata), out, static_cast<uint32_t>(len));
}

bool OpenDevice(void* context, AudioStream& s) {
    SdlAudioDevice& d = *static_cast<SdlAudioDevice*>(context);
    if (!d.subsystemStarted) {
        if (SDL_InitSubSystem(SDL_INIT_AUDIO) != 0) {
            AudioLog(s.logFolder, "Unable to initialize SDL audio: %s", SDL_GetError());
            return false;
        }
        d.subsystemStarted = true;
    }
    SDL_AudioSpec want{};
    want.freq = static_cast<int>(s.config.sampleRate);
    want.format = s.config.bitsPerSample == 8 ? AUDIO_U8 : AUDIO_S16SYS;
    want.channels = s.config.channels;
    want.samples = s.config.samplesPerBlock;
    want.callback = PullAudio;
    want.userdata = &s;
    SDL_AudioSpec have{};
    // No changes allowed: SDL converts to the hardware's format and keeps our buffer size.
    d.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    if (d.id == 0) {
        AudioLog(s.logFolder, "Unable to open the audio device: %s", SDL_GetError());
        return false;
    }
    return true;
}

void PlayDevice(void* context) {
    const SdlAudioDevice& d = *static_cast<SdlAudioDevice*>(context);
    if (d.id) SDL_PauseAudioDevice(d.id, 0);
}

// Pausing takes SDL's device lock, so no callback is running once it returns.
void StopDevice(void* context) {
    const SdlAudioDevice& d = *static_cast<SdlAudioDevice*>(context);
    if (d.id) SDL_PauseAudioDevice(d.id, 1);
}

void CloseDevice(void* context) {
    SdlAudioDevice& d = *static_cast<SdlAudioDevice*>(context);
    if (d.id) SDL_CloseAudioDevice(d.id);
    d.id = 0;
    if (d.subsystemStarted) SDL_QuitSubSystem(SDL_INIT_AUDIO);
    d.subsystemStarted = false;
}

}  // namespace

AudioDevice SdlAudioDeviceHooks(SdlAudioDevice& device) {
    AudioDevice hooks;
    hooks.context = &device;
    hooks.open = OpenDevice;
    hooks.play = PlayDevice;
    hooks.stop = StopDevice;
    hooks.close = CloseDevice;
    return hooks;
}

}  // namespace quil
