#include "support/libretro_frontend.h"

#include <dlfcn.h>

#include <cstdarg>
#include <cstdio>
#include <stdexcept>

namespace quil::test {

namespace {

LibretroFrontend* current = nullptr;

template <typename T>
void Bind(void* handle, const char* name, T& function) {
    function = reinterpret_cast<T>(dlsym(handle, name));
    if (!function) throw std::runtime_error(std::string("core lacks ") + name);
}

}  // namespace

std::string LibretroCorePath() {
    return QUIL_LIBRETRO_PATH;
}

LibretroFrontend::LibretroFrontend(unsigned language) : language_(language) {
    handle_ = dlopen(LibretroCorePath().c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) throw std::runtime_error(dlerror());
    current = this;
    void (*setEnvironment)(retro_environment_t) = nullptr;
    void (*setVideo)(retro_video_refresh_t) = nullptr;
    void (*setAudio)(retro_audio_sample_batch_t) = nullptr;
    void (*setPoll)(retro_input_poll_t) = nullptr;
    void (*setState)(retro_input_state_t) = nullptr;
    Bind(handle_, "retro_set_environment", setEnvironment);
    Bind(handle_, "retro_set_video_refresh", setVideo);
    Bind(handle_, "retro_set_audio_sample_batch", setAudio);
    Bind(handle_, "retro_set_input_poll", setPoll);
    Bind(handle_, "retro_set_input_state", setState);
    Bind(handle_, "retro_init", init_);
    Bind(handle_, "retro_deinit", deinit_);
    Bind(handle_, "retro_run", run_);
    Bind(handle_, "retro_load_game", loadGame_);
    Bind(handle_, "retro_unload_game", unloadGame_);
    Bind(handle_, "retro_get_system_info", getSystemInfo);
    Bind(handle_, "retro_get_system_av_info", getAvInfo);
    Bind(handle_, "retro_set_controller_port_device", setPortDevice);
    Bind(handle_, "retro_reset", reset);
    Bind(handle_, "retro_serialize_size", serializeSize);
    Bind(handle_, "retro_serialize", serialize);
    Bind(handle_, "retro_unserialize", unserialize);
    Bind(handle_, "retro_cheat_reset", cheatReset);
    Bind(handle_, "retro_cheat_set", cheatSet);
    Bind(handle_, "retro_get_memory_data", memoryData);
    Bind(handle_, "retro_get_memory_size", memorySize);
    setEnvironment(Environment);
    setVideo(Video);
    setAudio(AudioBatch);
    setPoll(InputPoll);
    setState(InputState);
    init_();
}

LibretroFrontend::~LibretroFrontend() {
    UnloadGame();
    deinit_();
    dlclose(handle_);
    current = nullptr;
}

bool LibretroFrontend::LoadGame(const std::string& path) {
    retro_game_info info{};
    info.path = path.c_str();
    gameLoaded_ = loadGame_(&info);
    return gameLoaded_;
}

void LibretroFrontend::UnloadGame() {
    if (gameLoaded_) unloadGame_();
    gameLoaded_ = false;
}

void LibretroFrontend::RunFrames(int count) {
    for (int i = 0; i < count; ++i) run_();
}

void LibretroFrontend::SetOption(const std::string& key, const std::string& value) {
    values_[key] = value;
    updated_ = true;
}

uint64_t LibretroFrontend::FrameHash() const {
    uint64_t hash = 0xCBF29CE484222325ull;
    for (const uint32_t pixel : framePixels) {
        for (int i = 0; i < 4; ++i) {
            hash ^= (pixel >> (8 * i)) & 0xFF;
            hash *= 0x100000001B3ull;
        }
    }
    return hash;
}

bool LibretroFrontend::Environment(unsigned command, void* data) {
    return current && current->HandleEnvironment(command, data);
}

bool LibretroFrontend::HandleEnvironment(unsigned command, void* data) {
    switch (command) {
        case RETRO_ENVIRONMENT_GET_LOG_INTERFACE:
            static_cast<retro_log_callback*>(data)->log = Log;
            return true;
        case RETRO_ENVIRONMENT_GET_LANGUAGE:
            *static_cast<unsigned*>(data) = language_;
            return true;
        case RETRO_ENVIRONMENT_GET_CORE_OPTIONS_VERSION:
            *static_cast<unsigned*>(data) = 1;
            return true;
        case RETRO_ENVIRONMENT_SET_CORE_OPTIONS: {
            options.clear();
            for (auto* d = static_cast<const retro_core_option_definition*>(data); d->key; ++d) {
                FrontendOption o{d->key,
                                 d->desc ? d->desc : "",
                                 d->default_value ? d->default_value : "",
                                 {},
                                 {}};
                for (const retro_core_option_value* v = d->values; v->value; ++v) {
                    o.values.push_back(v->value);
                    o.labels.push_back(v->label ? v->label : "");
                }
                options.push_back(o);
            }
            return true;
        }
        case RETRO_ENVIRONMENT_GET_VARIABLE: {
            auto* variable = static_cast<retro_variable*>(data);
            const auto it = values_.find(variable->key);
            if (it == values_.end()) return false;
            variable->value = it->second.c_str();
            return true;
        }
        case RETRO_ENVIRONMENT_GET_VARIABLE_UPDATE:
            *static_cast<bool*>(data) = updated_;
            updated_ = false;
            return true;
        case RETRO_ENVIRONMENT_SET_PIXEL_FORMAT:
            pixelFormatXrgb =
                *static_cast<const retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
            return pixelFormatXrgb;
        case RETRO_ENVIRONMENT_SET_CONTROLLER_INFO:
            ports.clear();
            for (auto* p = static_cast<const retro_controller_info*>(data); p->types; ++p) {
                ports.emplace_back();
                for (unsigned i = 0; i < p->num_types; ++i) {
                    ports.back().emplace_back(p->types[i].desc, p->types[i].id);
                }
            }
            return true;
        case RETRO_ENVIRONMENT_SET_MESSAGE:
            messages.push_back(static_cast<const retro_message*>(data)->msg);
            return true;
        case RETRO_ENVIRONMENT_SET_GEOMETRY:
            geometry = *static_cast<const retro_game_geometry*>(data);
            return true;
        case RETRO_ENVIRONMENT_SET_MEMORY_MAPS: {
            const auto* map = static_cast<const retro_memory_map*>(data);
            memoryMap.assign(map->descriptors, map->descriptors + map->num_descriptors);
            return true;
        }
        case RETRO_ENVIRONMENT_GET_SYSTEM_DIRECTORY:
            *static_cast<const char**>(data) = systemFolder.c_str();
            return !systemFolder.empty();
        case RETRO_ENVIRONMENT_SET_INPUT_DESCRIPTORS:
        case RETRO_ENVIRONMENT_SET_SUPPORT_ACHIEVEMENTS:
        case RETRO_ENVIRONMENT_SET_SUPPORT_NO_GAME:
            return true;
        default:
            return false;
    }
}

void LibretroFrontend::Video(const void* data, unsigned width, unsigned height, size_t pitch) {
    LibretroFrontend& f = *current;
    f.frameWidth = width;
    f.frameHeight = height;
    f.framePixels.resize(size_t{width} * height);
    for (unsigned y = 0; y < height; ++y) {
        const auto* row =
            reinterpret_cast<const uint32_t*>(static_cast<const uint8_t*>(data) + y * pitch);
        std::copy(row, row + width, f.framePixels.begin() + size_t{y} * width);
    }
}

size_t LibretroFrontend::AudioBatch(const int16_t* data, size_t frames) {
    current->sound.insert(current->sound.end(), data, data + 2 * frames);
    current->soundBatches.push_back(frames);
    return frames;
}

void LibretroFrontend::InputPoll() {}

int16_t LibretroFrontend::InputState(unsigned port, unsigned device, unsigned, unsigned id) {
    LibretroFrontend& f = *current;
    if (port > 1) return 0;
    if (device == RETRO_DEVICE_JOYPAD) return (f.joypad[port] >> id) & 1;
    if (device == RETRO_DEVICE_LIGHTGUN) {
        switch (id) {
            case RETRO_DEVICE_ID_LIGHTGUN_SCREEN_X:
                return f.gun.x;
            case RETRO_DEVICE_ID_LIGHTGUN_SCREEN_Y:
                return f.gun.y;
            case RETRO_DEVICE_ID_LIGHTGUN_IS_OFFSCREEN:
                return f.gun.offscreen;
            case RETRO_DEVICE_ID_LIGHTGUN_TRIGGER:
                return f.gun.trigger;
            default:
                return 0;
        }
    }
    return 0;
}

void LibretroFrontend::Log(retro_log_level, const char*, ...) {}

}  // namespace quil::test
