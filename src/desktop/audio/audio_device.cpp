#include "desktop/audio/audio_device.h"

#include <SDL.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace quil {

namespace {

// Silences the process's standard error while it lives. SDL's ALSA back end lets the ALSA
// library print its own complaints there ("cannot find card '0'") on a machine without sound;
// they are not ours to print, and the reason SDL gives goes to dsound.log instead.
class QuietStandardError {
public:
    QuietStandardError() {
        std::fflush(stderr);
        saved_ = ::dup(STDERR_FILENO);
        const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
        if (saved_ >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
        if (null >= 0) ::close(null);
    }
    ~QuietStandardError() {
        if (saved_ < 0) return;
        ::dup2(saved_, STDERR_FILENO);
        ::close(saved_);
    }
    QuietStandardError(const QuietStandardError&) = delete;
    QuietStandardError& operator=(const QuietStandardError&) = delete;

private:
    int saved_ = -1;
};

// Starts SDL's audio: through a sound server (PipeWire, then PulseAudio) when one runs, else
// through whatever SDL finds, quietly. A driver the user names in SDL_AUDIODRIVER is used as
// named.
bool StartAudioSubsystem() {
    if (const char* chosen = std::getenv("SDL_AUDIODRIVER"); chosen && *chosen) {
        return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
    }
    for (const char* server : {"pipewire", "pulseaudio"}) {
        SDL_SetHint(SDL_HINT_AUDIODRIVER, server);
        const bool started = SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
        SDL_SetHint(SDL_HINT_AUDIODRIVER, nullptr);
        if (started) return true;
    }
    QuietStandardError quiet;
    return SDL_InitSubSystem(SDL_INIT_AUDIO) == 0;
}

bool ThroughSoundServer() {
    const char* driver = SDL_GetCurrentAudioDriver();
    return driver &&
           (std::strcmp(driver, "pipewire") == 0 || std::strcmp(driver, "pulseaudio") == 0);
}

void SDLCALL PullAudio(void* userdata, Uint8* out, int len) {
    FillAudioSegment(*static_cast<AudioStream*>(userdata), out, static_cast<uint32_t>(len));
}

bool OpenDevice(void* context, AudioStream& s) {
    SdlAudioDevice& d = *static_cast<SdlAudioDevice*>(context);
    if (!d.subsystemStarted) {
        if (!StartAudioSubsystem()) {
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
    if (ThroughSoundServer()) {
        d.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    } else {
        QuietStandardError quiet;
        d.id = SDL_OpenAudioDevice(nullptr, 0, &want, &have, 0);
    }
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
