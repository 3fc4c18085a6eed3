// quil-bench: the cost per frame of each drawing method's filter on this machine, over a
// synthetic NES-like frame. With --png DIR it also writes the frame through every method as
// PNG files into DIR, to look at.
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "png_writer.h"
#include "synthetic_frame.h"
#include "video/filters/drawing_methods.h"
#include "video/filters/hqx.h"
#include "video/filters/nes_ntsc.h"
#include "video/filters/super2xsai.h"

namespace quil {
namespace {

struct Picture {
    int width, height;
    std::vector<uint32_t> pixels;
    Picture(int w, int h) : width(w), height(h), pixels(static_cast<size_t>(w) * h) {}
    long Pitch() const { return width * 4L; }
};

// The calling thread's processor time in milliseconds: unlike the wall clock it leaves out the
// time other programs take from this one on a busy machine.
double ThreadMs() {
    timespec t{};
    clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

// Milliseconds per call: the best of several timed batches (the least disturbed by other work).
double TimePerFrame(const std::function<void()>& run, int frames) {
    run();  // warm up
    double best = 1e9;
    for (int batch = 0; batch < 5; ++batch) {
        const double start = ThreadMs();
        for (int i = 0; i < frames; ++i) run();
        best = std::min(best, (ThreadMs() - start) / frames);
    }
    return best;
}

int Run(int argc, char** argv) {
    std::string pngDir;
    int frames = 100;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--png") && i + 1 < argc) {
            pngDir = argv[++i];
        } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr, "usage: quil-bench [--frames N] [--png DIR]\n");
            return 2;
        }
    }

    // The frames as the renderer leaves them: NES colour indices, and the 256x240 render
    // buffer in host pixels; the filters read rows 8-231 of either. "scene" is the synthetic
    // game-like picture, "noise" a worst case of random colours where every pixel is an edge.
    auto rgbState = std::make_unique<NesNtscState>();
    nes_ntsc_init(rgbState.get(), &nes_ntsc_rgb);
    const auto palette = NesNtscPalette(*rgbState);
    IndexFrame frames2[2] = {MakeSyntheticFrame(), {}};
    uint32_t seed = 12345;
    for (auto& row : frames2[1]) {
        for (auto& p : row) {
            seed = seed * 1664525u + 1013904223u;
            p = static_cast<uint8_t>(seed >> 26);
        }
    }
    Picture renders[2] = {Picture(256, 240), Picture(256, 240)};
    for (int f = 0; f < 2; ++f) {
        for (int y = 0; y < 240; ++y) {
            for (int x = 0; x < 256; ++x) {
                renders[f].pixels[y * 256 + x] = palette[frames2[f][y][x] & 63];
            }
        }
    }
    int current = 0;  // the frame the methods read
    const uint32_t* pictures[2] = {renders[0].pixels.data() + kPictureFirstRow * 256,
                                   renders[1].pixels.data() + kPictureFirstRow * 256};
    const uint8_t* pictureIndices[2] = {frames2[0][kPictureFirstRow].data(),
                                        frames2[1][kPictureFirstRow].data()};
    const uint32_t* const* picture = &pictures[0];
    const int* which = &current;

    struct Method {
        std::string name;
        Picture out;
        std::function<void(Picture&)> run;
    };
    std::vector<Method> methods;
    for (int n = 2; n <= 4; ++n) {
        methods.push_back(
            {"nearest" + std::to_string(n) + "x", Picture(256 * n, 224 * n), [=](Picture& o) {
                 PointScale(picture[*which], 1024, 256, 224, o.pixels.data(), o.Pitch(), o.width,
                            o.height);
             }});
    }
    methods.push_back({"super2xsai", Picture(512, 448), [=](Picture& o) {
                           Super2xSaI(picture[*which], 1024, 32, o.pixels.data(), o.Pitch(), 256,
                                      224);
                       }});
    for (int n = 2; n <= 4; ++n) {
        methods.push_back(
            {"hq" + std::to_string(n) + "x", Picture(256 * n, 224 * n), [=](Picture& o) {
                 hqxInit();
                 HqxScale(n, picture[*which], 1024, o.pixels.data(), o.Pitch(), 256, 224);
             }});
    }
    const std::pair<const char*, const NesNtscSetup*> presets[] = {
        {"ntsc-composite", &nes_ntsc_composite},
        {"ntsc-svideo", &nes_ntsc_svideo},
        {"ntsc-rgb", &nes_ntsc_rgb},
    };
    std::vector<std::shared_ptr<NesNtscState>> states;
    for (const auto& [name, setup] : presets) {
        auto state = std::make_shared<NesNtscState>();
        const double initMs = TimePerFrame([&] { nes_ntsc_init(state.get(), setup); }, 3);
        std::printf("%-16s init %.2f ms (once per preset change)\n", name, initMs);
        states.push_back(state);
        auto phase = std::make_shared<int>(0);
        methods.push_back({name, Picture(604, 224), [=](Picture& o) {
                               nes_ntsc_blit(state.get(), pictureIndices[*which], 256, *phase, 256,
                                             224, o.pixels.data(), o.Pitch());
                               *phase ^= 1;
                           }});
    }

    std::printf("%-16s %8s %8s   (processor ms per 256x224 frame, best of 5 x %d)\n", "filter",
                "scene", "noise", frames);
    for (Method& m : methods) {
        double ms[2];
        for (current = 0; current < 2; ++current) {
            ms[current] = TimePerFrame([&] { m.run(m.out); }, frames);
        }
        std::printf("%-16s %8.3f %8.3f   (%4.1f%% of a 60 Hz frame at worst)\n", m.name.c_str(),
                    ms[0], ms[1], std::max(ms[0], ms[1]) / (1000.0 / 60) * 100);
    }
    current = 0;

    if (!pngDir.empty()) {
        bool ok = WritePng(pngDir + "/source.png", 256, 224, pictures[0], 1024);
        for (Method& m : methods) {
            m.run(m.out);
            ok &= WritePng(pngDir + "/" + m.name + ".png", m.out.width, m.out.height,
                           m.out.pixels.data(), m.out.Pitch());
        }
        std::printf("%s PNG files in %s\n", ok ? "wrote" : "failed to write", pngDir.c_str());
        if (!ok) return 1;
    }
    return 0;
}

}  // namespace
}  // namespace quil

int main(int argc, char** argv) {
    return quil::Run(argc, argv);
}
