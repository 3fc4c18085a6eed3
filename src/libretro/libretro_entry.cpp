// The libretro API's entry points: the frontend calls these, one at a time, on its own thread.
// They keep the one core a process has (the API has no handle) and pass each call on.
#include <libretro.h>

#include <memory>
#include <string>

#include "libretro/core_game.h"
#include "libretro/core_language.h"
#include "libretro/core_options.h"
#include "libretro/core_states.h"
#include "libretro/frontend.h"
#include "libretro/frontend_cheats.h"
#include "libretro/game_memory.h"
#include "libretro/port_input.h"
#include "shell/language.h"
#include "shell/version.h"

using namespace quil::libretro;

namespace {

struct Core {
    Frontend frontend;
    std::array<unsigned, 2> devices{RETRO_DEVICE_JOYPAD, RETRO_DEVICE_JOYPAD};
    std::unique_ptr<CoreGame> game;
    StateIdentity states;
    FrontendCheats cheats;
};

Core& TheCore() {
    static Core core;
    return core;
}

}  // namespace

extern "C" {

RETRO_API unsigned retro_api_version(void) {
    return RETRO_API_VERSION;
}

RETRO_API void retro_set_environment(retro_environment_t environment) {
    Core& core = TheCore();
    core.frontend.environment = environment;
    TakeLogInterface(core.frontend);
    SelectFrontendLanguage(core.frontend);
    DeclareCoreOptions(core.frontend);
    DeclareControllers(core.frontend);
    bool noGame = false;
    Environment(core.frontend, RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME, &noGame);
}

RETRO_API void retro_set_video_refresh(retro_video_refresh_t video) {
    TheCore().frontend.video = video;
}

RETRO_API void retro_set_audio_sample(retro_audio_sample_t) {}

RETRO_API void retro_set_audio_sample_batch(retro_audio_sample_batch_t batch) {
    TheCore().frontend.audioBatch = batch;
}

RETRO_API void retro_set_input_poll(retro_input_poll_t poll) {
    TheCore().frontend.inputPoll = poll;
}

RETRO_API void retro_set_input_state(retro_input_state_t state) {
    TheCore().frontend.inputState = state;
}

RETRO_API void retro_init(void) {}

RETRO_API void retro_deinit(void) {
    Core& core = TheCore();
    core.game.reset();
    core.states = {};
    core.cheats = {};
    core.devices = {RETRO_DEVICE_JOYPAD, RETRO_DEVICE_JOYPAD};
}

RETRO_API void retro_get_system_info(retro_system_info* info) {
    *info = {};
    info->library_name = "Quil";
    info->library_version = quil::kVersionShort;
    info->valid_extensions = "nes|zip|nsf";
    // The loader reads the file itself: zip archives, an IPS patch beside the file, and the
    // region tags of its name.
    info->need_fullpath = true;
    info->block_extract = true;
}

RETRO_API void retro_get_system_av_info(retro_system_av_info* info) {
    Core& core = TheCore();
    *info = core.game ? AvInfo(*core.game) : retro_system_av_info{};
}

RETRO_API void retro_set_controller_port_device(unsigned port, unsigned device) {
    Core& core = TheCore();
    if (port > 1) return;
    core.devices[port] = device;
    if (core.game) SetPortDevice(core.game->ports, *core.game->console, port, device);
}

RETRO_API void retro_reset(void) {
    Core& core = TheCore();
    if (core.game) ResetGame(*core.game, core.frontend, ReadCoreOptions(core.frontend));
}

RETRO_API void retro_run(void) {
    Core& core = TheCore();
    if (!core.game) return;
    if (CoreOptionsUpdated(core.frontend) &&
        ApplyOptions(*core.game, core.frontend, ReadCoreOptions(core.frontend))) {
        retro_game_geometry geometry = Geometry(*core.game);
        Environment(core.frontend, RETRO_ENVIRONMENT_SET_GEOMETRY, &geometry);
    }
    RunGameFrame(*core.game, core.frontend);
}

RETRO_API size_t retro_serialize_size(void) {
    return TheCore().states.size;
}

RETRO_API bool retro_serialize(void* data, size_t size) {
    Core& core = TheCore();
    return core.game && SaveCoreState(*core.game->console, core.states, data, size);
}

RETRO_API bool retro_unserialize(const void* data, size_t size) {
    Core& core = TheCore();
    return core.game && LoadCoreState(*core.game->console, core.states, data, size);
}

RETRO_API void retro_cheat_reset(void) {
    Core& core = TheCore();
    if (core.game) ResetFrontendCheats(core.cheats, core.game->cheats);
}

RETRO_API void retro_cheat_set(unsigned index, bool enabled, const char* code) {
    Core& core = TheCore();
    if (!core.game || !code) return;
    if (!SetFrontendCheat(core.cheats, core.game->cheats, index, enabled, code)) {
        ShowMessage(
            core.frontend,
            FillPlaceholder(quil::UiText("quil.libretro.badcheat", "Invalid cheat code: %1"), code),
            MessageKind::kError);
    }
}

RETRO_API bool retro_load_game(const retro_game_info* info) {
    Core& core = TheCore();
    core.game.reset();
    core.cheats = {};
    core.states = {};
    retro_pixel_format format = RETRO_PIXEL_FORMAT_XRGB8888;
    if (!Environment(core.frontend, RETRO_ENVIRONMENT_SET_PIXEL_FORMAT, &format)) return false;
    auto game = std::make_unique<CoreGame>();
    game->ports.device = core.devices;
    const std::string path = info && info->path ? info->path : "";
    if (!LoadGame(*game, core.frontend, path, ReadCoreOptions(core.frontend))) return false;
    core.game = std::move(game);
    core.states = IdentifyStates(*core.game->console);
    DeclareMemoryMap(core.frontend, *core.game->console);
    bool achievements = true;
    Environment(core.frontend, RETRO_ENVIRONMENT_SET_SUPPORT_ACHIEVEMENTS, &achievements);
    return true;
}

RETRO_API bool retro_load_game_special(unsigned, const retro_game_info*, size_t) {
    return false;
}

RETRO_API void retro_unload_game(void) {
    Core& core = TheCore();
    if (!core.game) return;
    core.cheats = {};
    UnloadGame(*core.game);
    core.game.reset();
    core.states = {};
}

RETRO_API unsigned retro_get_region(void) {
    Core& core = TheCore();
    return core.game && core.game->console->isPal ? RETRO_REGION_PAL : RETRO_REGION_NTSC;
}

RETRO_API void* retro_get_memory_data(unsigned id) {
    Core& core = TheCore();
    return core.game ? MemoryData(*core.game->console, id) : nullptr;
}

RETRO_API size_t retro_get_memory_size(unsigned id) {
    Core& core = TheCore();
    return core.game ? MemorySize(*core.game->console, id) : 0;
}

}  // extern "C"
