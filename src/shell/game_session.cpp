#include "shell/game_session.h"

#include <chrono>

#include "core/battery_ram.h"
#include "core/cartridge.h"
#include "platform/home_folder.h"
#include "shell/messages.h"
#include "shell/rom_opening.h"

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

}  // namespace

GameSession::GameSession(std::filesystem::path home, AudioDevice audioDevice)
    : home_(std::move(home)), console_(std::make_unique<Console>()), audio_(home_, audioDevice) {
    settings = DefaultSettings(SettingsEnvironment{home_, 0, 0});
    EmulationHost host;
    host.readInput = [this](Console& c) { input_.ReadPads(c); };
    host.presentFrame = [this](Console& c) {
        presenter_.PresentFrame(c, thread_->TakeRequests(kRequestScreenshot) != 0);
    };
    host.reportFps = [this](double rate) {
        if (!presenter_.fullscreen.load()) SetStatusText(1, "FPS: %.2f", rate);
    };
    host.setPauseStatus = [](const char* text) { SetStatusText(0, "%s", text); };
    host.nowMs = [this] { return PacingNow(); };
    thread_ = std::make_unique<EmulationThread>(*console_, std::move(host));
}

GameSession::~GameSession() {
    Shutdown();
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
    FrameLoop& loop = thread_->loop();
    loop.sound = soundRunning() && thread_->limitFps.load();
    loop.stereo = audio_.config.channels == 2;
    loop.audio = AudioSink{QueueToStream, &audio_};
    presenter_.AttachTo(loop);
    input_.SetRenderBuffer(loop.hostPixels, loop.hostPitch, loop.hostDepth);
    input_.AttachZapper(*console_);
}

bool GameSession::StartSound() {
    std::unique_lock<std::mutex> lock(thread_->emulationLock(), std::defer_lock);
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
    if (gameRunning()) ConfigureFrameLoop();
    return ok;
}

void GameSession::StopSound() {
    std::unique_lock<std::mutex> lock(thread_->emulationLock(), std::defer_lock);
    if (gameRunning()) lock.lock();
    CloseAudioStream(audio_);
    if (gameRunning()) ConfigureFrameLoop();
}

void GameSession::StartEmulation() {
    Console& c = *console_;
    c.isPal = c.cart.region == 1;
    ConfigureFrameLoop();
    thread_->Start();
}

bool GameSession::OpenFile(const std::string& path) {
    RomOpening opening;
    opening.regionSetting = static_cast<int>(OptionField(settings.options2, kOptionRegion));
    // The devices take the settings once the old game's thread has stopped, before the new
    // game's power-up reads its battery file from the save folder.
    opening.closeRunning = [this] {
        CloseGame();
        ApplySettings();
    };
    opening.start = [this] {
        StartEmulation();
        if (started) started(false);
    };
    opening.loaded = [this](const std::string& file) {
        std::error_code ec;
        const auto absolute = std::filesystem::absolute(file, ec);
        if (!ec) settings.lastFolder = absolute.parent_path().string();
        if (loaded) loaded(file);
    };
    return OpenRom(*console_, opening, path);
}

void GameSession::CloseGame() {
    thread_->Stop();
    Console& c = *console_;
    if (c.cart.loaded() && !c.cart.nsfMode && (c.cart.flags & kFlagBattery)) {
        std::error_code ec;
        if (!c.saveFolder.empty()) std::filesystem::create_directories(c.saveFolder, ec);
        SaveBatteryRam(c);
    }
    if (c.cart.loaded()) UnloadCartridgeImage(c);
    c.ports.sampleZapper = nullptr;
    c.ports.zapperContext = nullptr;
    presenter_.ClearAndPresent();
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
