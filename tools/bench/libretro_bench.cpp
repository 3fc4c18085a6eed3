// Measures the libretro core as a frontend drives it: loads quil_libretro.so, runs ROM for N
// frames (input read, emulation, the picture and the sound handed over) and prints the frames
// per second. The frontend's side does nothing with the picture or the sound, so what is
// measured (with a clock, or with callgrind against quil-run's run of the same ROM) is the
// core's own cost per frame.
//
//   quil-bench-libretro [--frames N] [--core PATH] ROM
//
// The core is looked for in ../lib/libretro beside this program's folder, as the build puts it.
#include <dlfcn.h>
#include <libretro.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace {

bool Environment(unsigned command, void* data) {
    if (command == RETRO_ENVIRONMENT_SET_PIXEL_FORMAT) {
        return *static_cast<const retro_pixel_format*>(data) == RETRO_PIXEL_FORMAT_XRGB8888;
    }
    return false;
}

void Video(const void*, unsigned, unsigned, size_t) {}
size_t Audio(const int16_t*, size_t frames) {
    return frames;
}
void Poll() {}
int16_t State(unsigned, unsigned, unsigned, unsigned) {
    return 0;
}

std::string DefaultCore() {
    std::error_code ec;
    const auto exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (exe.parent_path().parent_path() / "lib" / "libretro" / "quil_libretro.so").string();
}

int Usage() {
    std::fprintf(stderr, "usage: quil-bench-libretro [--frames N] [--core PATH] ROM\n");
    return 2;
}

template <typename T>
bool Bind(void* core, const char* name, T& function) {
    function = reinterpret_cast<T>(dlsym(core, name));
    return function != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
    long frames = 3000;
    std::string corePath = DefaultCore();
    std::string rom;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::strtol(argv[++i], nullptr, 10);
        } else if (std::strcmp(argv[i], "--core") == 0 && i + 1 < argc) {
            corePath = argv[++i];
        } else if (argv[i][0] != '-' && rom.empty()) {
            rom = argv[i];
        } else {
            return Usage();
        }
    }
    if (rom.empty() || frames <= 0) return Usage();

    void* core = dlopen(corePath.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!core) {
        std::fprintf(stderr, "quil-bench-libretro: %s\n", dlerror());
        return 2;
    }
    void (*setEnvironment)(retro_environment_t);
    void (*setVideo)(retro_video_refresh_t);
    void (*setAudio)(retro_audio_sample_batch_t);
    void (*setPoll)(retro_input_poll_t);
    void (*setState)(retro_input_state_t);
    void (*init)();
    void (*deinit)();
    bool (*load)(const retro_game_info*);
    void (*unload)();
    void (*run)();
    if (!Bind(core, "retro_set_environment", setEnvironment) ||
        !Bind(core, "retro_set_video_refresh", setVideo) ||
        !Bind(core, "retro_set_audio_sample_batch", setAudio) ||
        !Bind(core, "retro_set_input_poll", setPoll) ||
        !Bind(core, "retro_set_input_state", setState) || !Bind(core, "retro_init", init) ||
        !Bind(core, "retro_deinit", deinit) || !Bind(core, "retro_load_game", load) ||
        !Bind(core, "retro_unload_game", unload) || !Bind(core, "retro_run", run)) {
        std::fprintf(stderr, "quil-bench-libretro: %s is no libretro core\n", corePath.c_str());
        return 2;
    }
    setEnvironment(Environment);
    setVideo(Video);
    setAudio(Audio);
    setPoll(Poll);
    setState(State);
    init();
    retro_game_info game{};
    game.path = rom.c_str();
    if (!load(&game)) {
        std::fprintf(stderr, "quil-bench-libretro: cannot load %s\n", rom.c_str());
        deinit();
        return 2;
    }
    const auto start = std::chrono::steady_clock::now();
    for (long f = 0; f < frames; ++f) run();
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::printf("frames: %ld\nfps: %.1f\n", frames, seconds > 0 ? frames / seconds : 0.0);
    unload();
    deinit();
    dlclose(core);
    return 0;
}
