// The running program without its window: the console, the emulation thread, the display's
// presenter, the host input and the sound output, and the operations the shell runs on them
// (open a file, close the game, start and stop sound, shut down). The window drives it from
// the user-interface thread; tests drive it without one.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/console.h"
#include "core/emulation_thread.h"
#include "input/input_devices.h"
#include "shell/settings.h"
#include "sound/audio_pacing.h"
#include "sound/audio_stream.h"
#include "video/frame_presenter.h"

namespace quil {

inline constexpr uint16_t kSamplesPerBlock = 1470;
inline constexpr uint32_t kSampleRate = 44100;

class GameSession {
public:
    // home: the home folder (settings folders are relative to it); audioDevice: the sound
    // back-end (empty: a stream that accepts everything and plays nothing).
    GameSession(std::filesystem::path home, AudioDevice audioDevice);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    const std::filesystem::path& home() const { return home_; }
    Settings settings;

    Console& console() { return *console_; }
    EmulationThread& thread() { return *thread_; }
    FramePresenter& presenter() { return presenter_; }
    InputDevices& input() { return input_; }
    AudioStream& audio() { return audio_; }

    // Hands the settings to the devices: port mappings, drawing methods, the screenshot and
    // save folders. Call after changing them, with no frame running (emulation lock held or no
    // game).
    void ApplySettings();

    // Sound start: 44100 Hz, 16 bits, mono or stereo by the setting, 1470-sample blocks. Sets
    // or clears the audio option by the outcome. Takes the emulation lock.
    bool StartSound();
    // Stops and closes the sound output. Takes the emulation lock.
    void StopSound();
    bool soundRunning() const { return audio_.running.load() == kAudioRunning; }

    // Opens a cartridge file and starts it; the load's messages go to status field 0.
    bool OpenFile(const std::string& path);
    // Stops the emulation, writes battery RAM, unloads the cartridge and blanks the display.
    void CloseGame();
    bool gameLoaded() const { return console_->cart.loaded(); }
    bool gameRunning() const { return thread_->running(); }

    // Windowed or full screen, for the presenter and the frame-rate text. Takes effect between
    // frames (the caller holds the emulation lock or no game runs).
    void SetFullscreen(bool fullscreen);
    bool fullscreen() const { return presenter_.fullscreen.load(); }

    // Shut-down: closes the game and stops sound output.
    void Shutdown();

    // Hooks for the window.
    std::function<void(bool nsf)> started;                // after the thread started
    std::function<void(const std::string& path)> loaded;  // after a successful open

private:
    void StartEmulation();
    uint32_t PacingNow();
    void ConfigureFrameLoop();

    std::filesystem::path home_;
    std::unique_ptr<Console> console_;
    FramePresenter presenter_;
    InputDevices input_;
    AudioStream audio_;
    SteeredClock clock_;
    std::unique_ptr<EmulationThread> thread_;
};

}  // namespace quil
