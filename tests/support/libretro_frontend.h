// A small libretro frontend for the tests: it loads the built core with dlopen, hands it the
// callbacks and keeps what the core gives back (frames, sound, messages, the options it
// declares, its memory map), with the input and option values a test sets.
#pragma once

#include <libretro.h>

#include <array>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace quil::test {

// The built core beside the tests.
std::string LibretroCorePath();

struct FrontendOption {
    std::string key, desc, defaultValue;
    std::vector<std::string> values, labels;
};

struct Lightgun {
    int16_t x = 0, y = 0;  // -0x7FFF .. 0x7FFF over the shown picture
    bool offscreen = false, trigger = false;
};

// One core at a time: the libretro API keeps its state in the loaded library.
class LibretroFrontend {
public:
    // Loads the core and declares the frontend's language; option values a test sets before
    // LoadGame are what the core reads.
    explicit LibretroFrontend(unsigned language = RETRO_LANGUAGE_ENGLISH);
    ~LibretroFrontend();
    LibretroFrontend(const LibretroFrontend&) = delete;
    LibretroFrontend& operator=(const LibretroFrontend&) = delete;

    bool loaded() const { return handle_ != nullptr; }
    bool LoadGame(const std::string& path);
    void UnloadGame();
    void RunFrames(int count);
    // Sets an option's value as the player would; the core sees the change at its next frame.
    void SetOption(const std::string& key, const std::string& value);

    // FNV-1a (64-bit) over the last frame's pixels, row by row.
    uint64_t FrameHash() const;

    // The core's entry points.
    void (*getSystemInfo)(retro_system_info*) = nullptr;
    void (*getAvInfo)(retro_system_av_info*) = nullptr;
    void (*setPortDevice)(unsigned, unsigned) = nullptr;
    void (*reset)() = nullptr;
    size_t (*serializeSize)() = nullptr;
    bool (*serialize)(void*, size_t) = nullptr;
    bool (*unserialize)(const void*, size_t) = nullptr;
    void (*cheatReset)() = nullptr;
    void (*cheatSet)(unsigned, bool, const char*) = nullptr;
    void* (*memoryData)(unsigned) = nullptr;
    size_t (*memorySize)(unsigned) = nullptr;

    // What the core handed over.
    unsigned frameWidth = 0, frameHeight = 0;
    std::vector<uint32_t> framePixels;    // the last frame, width x height
    std::vector<int16_t> sound;           // every stereo sample pair so far
    std::vector<size_t> soundBatches;     // frames of each batch
    std::vector<std::string> messages;    // shown to the player
    std::vector<FrontendOption> options;  // as declared
    std::vector<std::vector<std::pair<std::string, unsigned>>> ports;  // devices per port
    std::vector<retro_memory_descriptor> memoryMap;
    retro_game_geometry geometry{};  // the latest SET_GEOMETRY
    bool pixelFormatXrgb = false;

    // The input the core reads: joypad bits by RETRO_DEVICE_ID_JOYPAD_* per port, the gun.
    std::array<uint16_t, 2> joypad{};
    Lightgun gun;
    std::string systemFolder;  // handed out as the system directory

private:
    static bool Environment(unsigned command, void* data);
    static void Video(const void* data, unsigned width, unsigned height, size_t pitch);
    static size_t AudioBatch(const int16_t* data, size_t frames);
    static void InputPoll();
    static int16_t InputState(unsigned port, unsigned device, unsigned index, unsigned id);
    static void Log(retro_log_level level, const char* format, ...);
    bool HandleEnvironment(unsigned command, void* data);

    void* handle_ = nullptr;
    unsigned language_;
    std::map<std::string, std::string> values_;
    bool updated_ = false;
    bool gameLoaded_ = false;
    void (*init_)() = nullptr;
    void (*deinit_)() = nullptr;
    void (*run_)() = nullptr;
    bool (*loadGame_)(const retro_game_info*) = nullptr;
    void (*unloadGame_)() = nullptr;
};

}  // namespace quil::test
