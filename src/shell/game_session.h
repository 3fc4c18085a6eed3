// The running program without its window: the console, the emulation thread and the NSF
// player's thread, the display's presenter, the host input, the sound output, the game's cheat
// list, and the operations the shell runs on them (open a file, close, reset, save states, start
// and stop sound, shut down). The window drives it from the user-interface thread; tests drive it
// without one.
#pragma once

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "cheats/cheat_list.h"
#include "core/console.h"
#include "core/emulation_thread.h"
#include "core/state_requests.h"
#include "input/input_devices.h"
#include "netplay/play_values.h"
#include "nsf/nsf_player.h"
#include "nsf/nsf_thread.h"
#include "shell/settings.h"
#include "sound/audio_pacing.h"
#include "sound/audio_stream.h"
#include "video/avi_capture.h"
#include "video/frame_presenter.h"

namespace quil {

inline constexpr uint16_t kSamplesPerBlock = 1470;
inline constexpr uint32_t kSampleRate = 44100;

class GameSession {
public:
    // home: the home folder (settings folders are relative to it); audioDevice: the sound
    // back-end (empty: a stream that accepts everything and plays nothing). The session belongs
    // to the thread that creates it (the user-interface thread).
    GameSession(std::filesystem::path home, AudioDevice audioDevice);
    ~GameSession();
    GameSession(const GameSession&) = delete;
    GameSession& operator=(const GameSession&) = delete;

    const std::filesystem::path& home() const { return home_; }
    Settings settings;

    Console& console() { return *console_; }
    // The thread that runs the game now: the NSF player's while an NSF file plays, otherwise
    // the console's. Pause, Step, the locks and the request word go to it.
    EmulationThread& thread() { return nsfActive_ ? nsfThread_->thread() : *thread_; }
    FramePresenter& presenter() { return presenter_; }
    InputDevices& input() { return input_; }
    AudioStream& audio() { return audio_; }
    CheatList& cheats() { return cheats_; }
    const NsfPlayer& nsfPlayer() const { return nsfPlayer_; }

    // Hands the settings to the devices: port mappings, drawing methods, the screenshot and
    // save folders. Call after changing them, with no frame running (emulation lock held or no
    // game).
    void ApplySettings();

    // Sound start: 44100 Hz, 16 bits, mono or stereo by the setting, 1470-sample blocks. Sets
    // or clears the audio option by the outcome. Takes the emulation lock.
    bool StartSound();
    // True while the sound is off only because no sound device could be opened: the setting
    // then stays on in Quil.ini, so that a sound server started later or a headset plugged in
    // next time brings the sound back. Switching the sound off by hand clears it.
    bool soundOffForThisRun() const { return soundOffForThisRun_; }
    void ForgetSoundFailure() { soundOffForThisRun_ = false; }
    // The settings as Quil.ini should keep them.
    Settings SettingsToSave() const;
    // Stops and closes the sound output. Takes the emulation lock.
    void StopSound();
    bool soundRunning() const { return audio_.running.load() == kAudioRunning; }

    // WAV capture of everything the sound output is given.
    bool BeginSoundCapture(const std::filesystem::path& file);
    void EndSoundCapture();
    bool soundCapturing();

    // Opens a cartridge or NSF file and starts it; the load's messages go to status field 0.
    // The running game is closed first, whatever the outcome. Without start the cartridge is
    // only loaded (its cheats too) and left stopped, for the dialogs that need a game's data.
    bool OpenFile(const std::string& path, bool start = true);
    // Stops the thread, ends any movie, then unloads: the NSF player, or the cartridge with its
    // battery file, cheat list and filter buffers; closes any WAV capture; clears the
    // cartridge record; blanks the display.
    void CloseGame();
    // System > Reset: stops the thread and ends any movie; an NSF file restarts its song, a
    // cartridge is reset (soft reset); then a new thread starts.
    void Reset();
    bool gameLoaded() const { return console_->cart.loaded(); }
    bool gameRunning() { return thread().running(); }
    bool nsfPlaying() const { return nsfActive_; }

    // Limit FPS: pacing of the console's frames, and sound only while paced. The NSF player
    // always paces.
    void SetLimitFps(bool limit);
    bool limitFps() const { return thread_->limitFps.load(); }

    // Windowed or full screen, for the presenter and the frame-rate text. Takes effect between
    // frames (the caller holds the emulation lock or no game runs).
    void SetFullscreen(bool fullscreen);
    bool fullscreen() const { return presenter_.fullscreen.load(); }

    // Shut-down: closes the game, any WAV capture and the sound output.
    void Shutdown();

    // Hooks for the window (user-interface thread unless said otherwise).
    std::function<void(bool nsf)> started;                          // after the thread started
    std::function<void(const std::string& path, bool nsf)> loaded;  // after a successful open
    // Runs a function on the user-interface thread later (queued); the state dialogs need it
    // when the emulation thread serves Save As... and Restore from....
    std::function<void(std::function<void()>)> postToUi;
    // The state file dialogs, on the user-interface thread: the chosen path, empty when
    // cancelled. save: Save As...; otherwise Restore from....
    std::function<std::string(bool save)> chooseStateFile;
    // After a quick save, on the thread that saved: the slot menu's file times changed.
    std::function<void()> slotFilesChanged;
    // True while the main window is minimised (the NSF screen is then not drawn).
    std::atomic<bool> windowMinimised{false};

    // The netplay state of the frame loop: while a netplay game runs (active 1) controller 1 is
    // exchanged with the other players at every frame end. When the thread ends during a
    // netplay game the client is told and "Disconnected from Kaillera" is shown.
    netplay::NetplayFrame netplay;
    // After netplay.active has changed on another thread (menus follow it); any thread.
    std::function<void()> netplayChanged;

    // Hooks for the movie unit. stopMovie ends the movie at once (at close and reset, and for
    // request $40 at a frame end); movieStep runs at every frame end.
    std::function<void(Console&)> stopMovie;
    std::function<void(Console&)> movieStep;
    // True while rewinding must not happen (a movie plays or records, a netplay game runs); on
    // the emulation thread.
    std::function<bool()> rewindBlocked;
    std::atomic<bool> netplayActive{false};  // also blocks rewinding
    // The rewind key held or released (any thread).
    void SetRewindHeld(bool held) { thread_->SetRewindHeld(held); }
    // Hands the rewind and run-ahead settings to the console's thread. Takes the emulation
    // lock.
    void ApplyFrameExtras();
    // Frees the image filters' buffers when a cartridge is released.
    std::function<void()> releaseFilterBuffers;
    // Runs first when a game closes (also before another is opened), while its cheats are
    // still listed: the cheat search window closes with the game whose RAM it searched.
    std::function<void()> closingGame;

    // The AVI capture of a movie's playback: every presented frame and every sound block go to
    // it until it is closed (when the movie stops). Either thread may call these.
    void SetAviCapture(AviCapturePtr capture);
    void CloseAviCapture();
    bool aviCapturing() const;

private:
    void StartEmulation();
    void StartNsf();
    uint32_t PacingNow();
    void ConfigureFrameLoop();
    void ConfigureFrameExtras();
    void StopThreads();
    void ClearPause();
    std::string ChooseStateFile(bool save);

    std::filesystem::path home_;
    std::thread::id uiThread_;
    std::unique_ptr<Console> console_;
    FramePresenter presenter_;
    InputDevices input_;
    AudioStream audio_;
    bool soundOffForThisRun_ = false;
    SteeredClock clock_;
    CheatList cheats_;
    NsfPlayer nsfPlayer_;
    StateRequestHost stateHost_;
    std::unique_ptr<EmulationThread> thread_;
    std::unique_ptr<NsfThread> nsfThread_;
    bool nsfActive_ = false;
    mutable std::mutex aviLock_;
    AviCapturePtr avi_;
};

}  // namespace quil
