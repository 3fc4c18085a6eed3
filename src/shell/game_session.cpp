#include "shell/game_session.h"

#include <chrono>
#include <condition_variable>
#include <mutex>

#include "cheats/cheat_database.h"
#include "core/battery_ram.h"
#include "core/cartridge.h"
#include "core/power_up.h"
#include "platform/home_folder.h"
#include "shell/messages.h"
#include "shell/rom_opening.h"
#include "shell/status_texts.h"
#include "video/state_thumbnail.h"

namespace quil {
namespace {

void QueueToStream(void* context, const uint8_t* bytes, uint32_t count) {
    QueueAudio(*static_cast<AudioStream*>(context), bytes, count);
}

uint64_t RealMicros() {
    using namespace std::chrono;
    return static_cast<uint64_t>(
        duration_cast<microseconds>(steady_clock::now().time_since_epoch()).count());
}

// The loaded-cartridge record after a close.
void ClearCartridgeRecord(CartridgeImage& cart) {
    cart.prgBanks = 0;
    cart.chrBanks = 0;
    cart.flags = 0;
    cart.romBaseName.clear();
    cart.stateFileName.clear();
    cart.region = 0;
    cart.nsfMode = 0;
}

}  // namespace

GameSession::GameSession(std::filesystem::path home, AudioDevice audioDevice)
    : home_(std::move(home)),
      uiThread_(std::this_thread::get_id()),
      console_(std::make_unique<Console>()),
      audio_(home_, audioDevice) {
    settings = DefaultSettings(SettingsEnvironment{home_, 0, 0});
    console_->showError = [](const std::string& text) { ErrorBox("%s", text.c_str()); };
    AttachCheatList(*console_, cheats_);

    stateHost_.showMessage = [](const std::string& text) { ShowMessage("%s", text.c_str()); };
    stateHost_.setStatusText = [this](const std::string& text) {
        if (!fullscreen()) SetStatusText(0, "%s", text.c_str());
    };
    stateHost_.refreshSlotMenu = [this] {
        if (slotFilesChanged) slotFilesChanged();
    };
    stateHost_.chooseStateToRestore = [this] { return ChooseStateFile(false); };
    stateHost_.chooseStateToSave = [this] { return ChooseStateFile(true); };
    stateHost_.stateWritten = [this](const std::string& path) {
        // The state is what counts; a thumbnail that cannot be written is left out.
        WriteStateThumbnail(path, presenter_.CurrentPicture(*console_));
    };

    netplay.status = [](const char* text) { SetStatusText(0, "%s", text); };
    netplay.message = [](const std::string& text) { ShowMessage("%s", text.c_str()); };
    netplay.stillPlaying = [] {
        const netplay::KailleraClient* client = netplay::Client();
        return client && client->state() == netplay::ClientState::kPlaying;
    };

    EmulationHost host;
    host.readInput = [this](Console& c) {
        if (netplay.active.load() == netplay::kNetplayGame) {
            netplay::ExchangeFrame(c, netplay, input_.ReadInputDevice(0));
        } else {
            input_.ReadPads(c);
        }
    };
    host.ended = [this] {
        if (netplay.active.exchange(netplay::kNetplayNone) == netplay::kNetplayNone) return;
        netplay::kailleraEndGame();
        SetStatusText(0, "%s", netplay::kDisconnectedText);
        if (netplayChanged) netplayChanged();
    };
    host.presentFrame = [this](Console& c) {
        presenter_.PresentFrame(c, thread_->TakeRequests(kRequestScreenshot) != 0);
        std::lock_guard<std::mutex> hold(aviLock_);
        if (avi_) {
            WriteVideoFrame(
                *avi_,
                reinterpret_cast<const uint32_t*>(presenter_.renderPixels()) + kAviFirstLine * 256,
                kRenderPitch);
        }
    };
    host.stopMovie = [this](Console& c) {
        if (stopMovie) stopMovie(c);
    };
    host.serveStateRequest = [this](Console& c, uint32_t bits) {
        ServeStateRequest(c, bits, stateHost_);
    };
    host.movieStep = [this](Console& c) {
        if (movieStep) movieStep(c);
    };
    host.reportFps = [this](double rate) {
        if (!presenter_.fullscreen.load()) SetStatusText(1, "FPS: %.2f", rate);
    };
    // A paused game has no frame rate: the last figure would stand there as if it were running.
    host.setPauseStatus = [](const char* text) {
        SetStatusText(0, "%s", text);
        SetStatusText(1, "%s", "");
    };
    host.pausedText = PausedStatusText;
    host.nowMs = [this] { return PacingNow(); };
    host.rewindBlocked = [this] {
        return netplayActive.load() || (rewindBlocked && rewindBlocked());
    };
    host.showRewinding = [this](bool shown) { presenter_.rewinding = shown; };
    thread_ = std::make_unique<EmulationThread>(*console_, std::move(host));

    NsfThreadHost nsfHost;
    nsfHost.readInput = [this](Console& c) { input_.ReadPads(c); };
    nsfHost.minimised = [this] { return windowMinimised.load(); };
    nsfHost.presentFrame = [this](Console& c) {
        presenter_.PresentFrame(c, nsfThread_->thread().TakeRequests(kRequestScreenshot) != 0);
    };
    nsfHost.reportFps = [this](double rate) {
        if (!presenter_.fullscreen.load()) SetStatusText(1, "FPS: %.2f", rate);
    };
    nsfHost.setPauseStatus = [](const char* text) {
        SetStatusText(0, "%s", text);
        SetStatusText(1, "%s", "");
    };
    nsfHost.pausedText = PausedStatusText;
    nsfHost.nowMs = [this] { return PacingNow(); };
    nsfThread_ = std::make_unique<NsfThread>(*console_, nsfPlayer_, std::move(nsfHost));
}

GameSession::~GameSession() {
    Shutdown();
    CloseAviCapture();
}

void GameSession::SetAviCapture(AviCapturePtr capture) {
    AviCapturePtr old;
    {
        std::lock_guard<std::mutex> hold(aviLock_);
        old = std::move(avi_);
        avi_ = std::move(capture);
        // Under the NTSC methods the presenter then draws the host picture the capture reads.
        presenter_.hostPictureWanted = avi_ != nullptr;
    }
    if (old) quil::CloseAviCapture(std::move(old));
}

void GameSession::CloseAviCapture() {
    SetAviCapture(nullptr);
}

bool GameSession::aviCapturing() const {
    std::lock_guard<std::mutex> hold(aviLock_);
    return avi_ != nullptr;
}

uint32_t GameSession::PacingNow() {
    const uint32_t block = audio_.blockBytes;
    return clock_.Now(RealMicros(), QueuedAudioBytes(audio_), block, 2 * block);
}

void GameSession::ApplySettings() {
    input_.Configure(settings.input);
    presenter_.windowedMethod =
        static_cast<int>(OptionField(settings.options2, kOptionWindowedMethod));
    presenter_.fullscreenMethod =
        static_cast<int>(OptionField(settings.options2, kOptionFullscreenMethod));
    presenter_.screenshotFolder = ResolveSettingFolder(home_, settings.screenshotsFolder);
    console_->saveFolder = ResolveSettingFolder(home_, settings.savesFolder).string();
    if (gameRunning()) ConfigureFrameLoop();
}

void GameSession::ConfigureFrameLoop() {
    const bool stereo = audio_.config.channels == 2;
    if (nsfActive_) {
        // The player draws its screen into the render buffer whatever the drawing method.
        FrameLoop& loop = nsfThread_->loop();
        loop.sound = soundRunning();
        loop.stereo = stereo;
        loop.audio = AudioSink{QueueToStream, &audio_};
        loop.hostPixels = presenter_.renderPixels();
        loop.hostPitch = kRenderPitch;
        loop.hostDepth = kRenderDepth;
        return;
    }
    FrameLoop& loop = thread_->loop();
    loop.sound = soundRunning() && thread_->limitFps.load();
    loop.stereo = stereo;
    // The sound blocks also go to the AVI capture while there is one.
    loop.audio = AudioSink{[](void* context, const uint8_t* bytes, uint32_t count) {
                               auto& self = *static_cast<GameSession*>(context);
                               QueueAudio(self.audio_, bytes, count);
                               std::lock_guard<std::mutex> hold(self.aviLock_);
                               if (self.avi_) WriteAudioBlock(*self.avi_, bytes, count);
                           },
                           this};
    presenter_.AttachTo(loop);
    input_.SetRenderBuffer(loop.hostPixels, loop.hostPitch, loop.hostDepth);
    input_.AttachZapper(*console_);
}

bool GameSession::StartSound() {
    std::unique_lock<std::mutex> lock(thread().emulationLock(), std::defer_lock);
    if (gameRunning()) lock.lock();
    AudioStreamConfig config;
    config.samplesPerBlock = kSamplesPerBlock;
    config.sampleRate = kSampleRate;
    config.bitsPerSample = 16;
    config.channels = (settings.options2 & kOptionStereo) ? 2 : 1;
    const bool ok = OpenAudioStream(audio_, config);
    if (ok) {
        StartAudioStream(audio_);
    } else {
        CloseAudioStream(audio_);
    }
    settings.options2 = WithOption(settings.options2, kOptionAudioEnabled, ok);
    soundOffForThisRun_ = !ok;
    if (gameRunning()) ConfigureFrameLoop();
    return ok;
}

Settings GameSession::SettingsToSave() const {
    Settings kept = settings;
    if (soundOffForThisRun_) kept.options2 |= kOptionAudioEnabled;
    return kept;
}

void GameSession::StopSound() {
    std::unique_lock<std::mutex> lock(thread().emulationLock(), std::defer_lock);
    if (gameRunning()) lock.lock();
    CloseAudioStream(audio_);
    if (gameRunning()) ConfigureFrameLoop();
}

bool GameSession::BeginSoundCapture(const std::filesystem::path& file) {
    return BeginWavCapture(audio_, file);
}

void GameSession::EndSoundCapture() {
    EndWavCapture(audio_);
}

bool GameSession::soundCapturing() {
    std::lock_guard<std::mutex> lock(audio_.captureMutex);
    return audio_.captureFile != nullptr;
}

void GameSession::SetLimitFps(bool limit) {
    std::unique_lock<std::mutex> lock(thread_->emulationLock(), std::defer_lock);
    if (thread_->running()) lock.lock();
    thread_->limitFps = limit;
    if (thread_->running()) ConfigureFrameLoop();
}

void GameSession::StartEmulation() {
    Console& c = *console_;
    c.isPal = c.cart.region == 1;
    ConfigureFrameLoop();
    ConfigureFrameExtras();
    thread_->Start();
}

void GameSession::ConfigureFrameExtras() {
    const uint32_t framesPerSecond = console_->isPal ? 50 : 60;
    thread_->ConfigureFrameExtras(settings.rewindSeconds * framesPerSecond,
                                  settings.runAheadFrames);
    thread_->rewindSpeed = settings.rewindSpeed;
}

void GameSession::ApplyFrameExtras() {
    std::lock_guard<std::mutex> lock(thread_->emulationLock());
    ConfigureFrameExtras();
}

void GameSession::StartNsf() {
    nsfActive_ = true;
    ConfigureFrameLoop();
    nsfThread_->Start();
}

bool GameSession::OpenFile(const std::string& path, bool start) {
    RomOpening opening;
    opening.regionSetting = static_cast<int>(OptionField(settings.options2, kOptionRegion));
    // The devices take the settings once the old game's thread has stopped, before the new
    // game's power-up reads its battery file from the save folder.
    opening.closeRunning = [this] {
        CloseGame();
        ApplySettings();
    };
    opening.loadCheats = [this](Console& c) { LoadGameCheats(cheats_, c.cart, home_); };
    opening.loadNsf = [this](Console& c, const std::string& file) {
        return LoadNsf(c, nsfPlayer_, file,
                       [](const std::string& text) { ErrorBox("%s", text.c_str()); });
    };
    opening.start = [this](bool nsf) {
        if (nsf) {
            StartNsf();
        } else {
            StartEmulation();
        }
        if (started) started(nsf);
    };
    opening.loaded = [this](const std::string& file, bool nsf) {
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(file, ec);
        if (!ec) settings.lastFolder = absolute.parent_path().string();
        if (loaded) loaded(file, nsf);
    };
    return OpenRom(*console_, opening, path, start);
}

void GameSession::ClearPause() {
    // The user's pause ends with the thread; a new thread starts unpaused.
    EmulationThread& t = thread();
    if (t.pauseChecked()) t.TogglePause();
}

void GameSession::StopThreads() {
    ClearPause();
    thread_->Stop();
    nsfThread_->Stop();
    if (console_->cart.loaded() && !console_->cart.nsfMode && stopMovie) stopMovie(*console_);
}

void GameSession::CloseGame() {
    if (closingGame) closingGame();
    // A frame waiting for the other players' values gives up at once.
    if (netplay.active.load() != netplay::kNetplayNone) netplay::kailleraEndGame();
    StopThreads();
    Console& c = *console_;
    if (nsfActive_ || nsfPlayer_.loaded) {
        UnloadNsf(c, nsfPlayer_);
    } else if (c.cart.loaded()) {
        ReleaseCartridge(c, [this] {
            FreeGameCheats(cheats_);
            if (releaseFilterBuffers) releaseFilterBuffers();
        });
    }
    nsfActive_ = false;
    EndWavCapture(audio_);
    ClearCartridgeRecord(c.cart);
    c.ports.sampleZapper = nullptr;
    c.ports.zapperContext = nullptr;
    presenter_.ClearAndPresent();
}

void GameSession::Reset() {
    if (!gameLoaded()) return;
    StopThreads();
    if (nsfActive_) {
        StartSong(*console_, nsfPlayer_);
        StartNsf();
    } else {
        PowerUp(*console_, kReset);
        StartEmulation();
    }
}

std::string GameSession::ChooseStateFile(bool save) {
    // A dialog ends the pause request (the thread carries on after it).
    thread_->TakeRequests(kRequestPause);
    if (!chooseStateFile) return {};
    if (std::this_thread::get_id() == uiThread_ || !postToUi) return chooseStateFile(save);

    // The emulation thread waits between frames for the dialog on the user-interface thread,
    // and gives up when it is asked to stop meanwhile (the close of the game must not wait for
    // a dialog).
    struct Answer {
        std::mutex mutex;
        std::condition_variable done;
        bool answered = false;
        bool abandoned = false;
        std::string path;
    };
    auto answer = std::make_shared<Answer>();
    postToUi([this, answer, save] {
        {
            std::lock_guard<std::mutex> lock(answer->mutex);
            if (answer->abandoned) return;
        }
        std::string path = chooseStateFile ? chooseStateFile(save) : std::string();
        std::lock_guard<std::mutex> lock(answer->mutex);
        answer->path = std::move(path);
        answer->answered = true;
        answer->done.notify_all();
    });
    std::unique_lock<std::mutex> lock(answer->mutex);
    while (!answer->answered) {
        if (thread_->emulationState() != kEmulationRunning) {
            answer->abandoned = true;
            return {};
        }
        answer->done.wait_for(lock, std::chrono::milliseconds(20));
    }
    return answer->path;
}

void GameSession::SetFullscreen(bool fullscreen) {
    presenter_.fullscreen = fullscreen;
    if (gameRunning()) ConfigureFrameLoop();
}

void GameSession::Shutdown() {
    CloseGame();
    CloseAudioStream(audio_);
}

}  // namespace quil
