// quil-bench: the cost per frame of each drawing method's filter on this machine, over a
// synthetic NES-like frame. With --png DIR it also writes the frame through every method as
// PNG files into DIR, to look at.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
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

// Milliseconds per call: the best of several timed batches (the least disturbed by other work).
double TimePerFrame(const std::function<void()>& run, int frames) {
    run();  // warm up
    double best = 1e9;
    for (int batch = 0; batch < 5; ++batch) {
        const auto start = std::chrono::steady_clock::now();
        for (int i = 0; i < frames; ++i) run();
        const std::chrono::duration<double, std::milli> took =
            std::chrono::steady_clock::now() - start;
        best = std::min(best, took.count() / frames);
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

    // The frame as the renderer leaves it: NES colour indices, and the 256x240 render buffer
    // in host pixels; the filters read rows 8-231 of either.
    const IndexFrame indices = MakeSyntheticFrame();
    const auto palette = NesNtscPalette(nes_ntsc_rgb);
    Picture render(256, 240);
    for (int y = 0; y < 240; ++y) {
        for (int x = 0; x < 256; ++x) render.pixels[y * 256 + x] = palette[indices[y][x] & 63];
    }
    const uint32_t* picture = render.pixels.data() + kPictureFirstRow * 256;
    const uint8_t* pictureIndices = indices[kPictureFirstRow].data();

    struct Method {
        std::string name;
        Picture out;
        std::function<void(Picture&)> run;
    };
    std::vector<Method> methods;
    for (int n = 2; n <= 4; ++n) {
        methods.push_back(
            {"nearest" + std::to_string(n) + "x", Picture(256 * n, 224 * n), [=](Picture& o) {
                 PointScale(picture, 1024, 256, 224, o.pixels.data(), o.Pitch(), o.width, o.height);
             }});
    }
    methods.push_back({"super2xsai", Picture(512, 448), [=](Picture& o) {
                           Super2xSaI(picture, 1024, 32, o.pixels.data(), o.Pitch(), 256, 224);
                       }});
    for (int n = 2; n <= 4; ++n) {
        methods.push_back(
            {"hq" + std::to_string(n) + "x", Picture(256 * n, 224 * n), [=](Picture& o) {
                 hqxInit();
                 HqxScale(n, picture, 1024, o.pixels.data(), o.Pitch(), 256, 224);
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
                               nes_ntsc_blit(state.get(), pictureIndices, 256, *phase, 256, 224,
                                             o.pixels.data(), o.Pitch());
                               *phase ^= 1;
                           }});
    }

    std::printf("%-16s %8s   (per frame of 256x224, best of 5 x %d frames)\n", "filter", "ms",
                frames);
    for (Method& m : methods) {
        const double ms = TimePerFrame([&] { m.run(m.out); }, frames);
        std::printf("%-16s %8.3f   (%4.0f%% of a 60 Hz frame)\n", m.name.c_str(), ms,
                    ms / (1000.0 / 60) * 100);
    }

    if (!pngDir.empty()) {
        bool ok = WritePng(pngDir + "/source.png", 256, 224, picture, 1024);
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
