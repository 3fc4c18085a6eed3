// quil-bench-filters: the cost per frame of each drawing method's filter on this machine, and
// of the whole end-of-frame step of the display (FramePresenter::PresentFrame) with each
// method. The picture is a synthetic NES-like frame, or frame N of a ROM; a random frame, where
// every pixel is an edge, gives the worst case. With --png DIR the picture is also written
// through every method, as the display presents it, into PNG files in DIR.
//
//   quil-bench-filters [--frames N] [--rom FILE [--after N]] [--png DIR]
#include <algorithm>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "core/console.h"
#include "core/frame_loop.h"
#include "core/rom_loader.h"
#include "ppu/palette.h"
#include "synthetic_frame.h"
#include "video/drawing_methods.h"
#include "video/filters/hqx.h"
#include "video/filters/nes_ntsc.h"
#include "video/filters/super2xsai.h"
#include "video/frame_presenter.h"
#include "video/png_writer.h"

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

// Frame `after` of a ROM, drawn as NES colour indices, with the built-in RGB palette.
std::unique_ptr<Console> RomFrame(const std::string& path, int after) {
    auto c = std::make_unique<Console>();
    if (!LoadRomFileHeadless(*c, path, stderr)) return nullptr;
    InstallPalette(*c, true);
    FrameLoop loop;
    PrepareFrameLoop(*c, loop);
    for (int i = 0; i < after; ++i) RunFrame(*c, loop);
    return c;
}

// The display's methods as the options offer them, with the back buffer each one is shown in.
struct MethodSetup {
    const char* name;
    int method, backWidth, backHeight;
};
constexpr MethodSetup kSetups[] = {
    {"default", kMethodDefault, 512, 448},
    {"nearest2x", kMethodNearest, 512, 448},
    {"nearest3x", kMethodNearest, 768, 672},
    {"nearest4x", kMethodNearest, 1024, 896},
    {"super2xsai", kMethodSuper2xSaI, 512, 448},
    {"hq2x", kMethodHqx, 512, 448},
    {"hq3x", kMethodHqx, 768, 672},
    {"hq4x", kMethodHqx, 1024, 896},
    {"ntsc-composite", kMethodNtscComposite, 768, 672},
    {"ntsc-svideo", kMethodNtscSVideo, 768, 672},
    {"ntsc-rgb", kMethodNtscRgb, 768, 672},
};

// The raw filters over the two pictures.
void BenchFilters(Console* consoles[2], int frames) {
    Picture renders[2] = {Picture(256, 240), Picture(256, 240)};
    for (int f = 0; f < 2; ++f)
        DrawColourIndices(*consoles[f], 0, kRenderHeight, renders[f].pixels.data());
    int current = 0;  // the picture the filters read
    const uint32_t* pictures[2] = {renders[0].pixels.data() + kFirstShownLine * 256,
                                   renders[1].pixels.data() + kFirstShownLine * 256};
    const uint8_t* indices[2] = {consoles[0]->ppu.frameBuffer[kFirstShownLine].data(),
                                 consoles[1]->ppu.frameBuffer[kFirstShownLine].data()};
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
                 PointScale(pictures[*which], 1024, 256, 224, o.pixels.data(), o.Pitch(), o.width,
                            o.height);
             }});
    }
    methods.push_back({"super2xsai", Picture(512, 448), [=](Picture& o) {
                           Super2xSaI(pictures[*which], 1024, 32, o.pixels.data(), o.Pitch(), 256,
                                      224);
                       }});
    for (int n = 2; n <= 4; ++n) {
        methods.push_back(
            {"hq" + std::to_string(n) + "x", Picture(256 * n, 224 * n), [=](Picture& o) {
                 hqxInit();
                 HqxScale(n, pictures[*which], 1024, o.pixels.data(), o.Pitch(), 256, 224);
             }});
    }
    const std::pair<const char*, const NesNtscSetup*> presets[] = {
        {"ntsc-composite", &nes_ntsc_composite},
        {"ntsc-svideo", &nes_ntsc_svideo},
        {"ntsc-rgb", &nes_ntsc_rgb},
    };
    for (const auto& [name, setup] : presets) {
        auto state = std::make_shared<NesNtscState>();
        const double initMs = TimePerFrame([&] { nes_ntsc_init(state.get(), setup); }, 3);
        std::printf("%-16s init %.2f ms (once per preset change)\n", name, initMs);
        auto phase = std::make_shared<int>(0);
        methods.push_back({name, Picture(604, 224), [=](Picture& o) {
                               nes_ntsc_blit(state.get(), indices[*which], 256, *phase, 256, 224,
                                             o.pixels.data(), o.Pitch());
                               *phase ^= 1;
                           }});
    }

    std::printf("%-16s %8s %8s   (filter alone: processor ms per 256x224 frame, best of 5 x %d)\n",
                "filter", "picture", "noise", frames);
    for (Method& m : methods) {
        double ms[2];
        for (current = 0; current < 2; ++current) {
            ms[current] = TimePerFrame([&] { m.run(m.out); }, frames);
        }
        std::printf("%-16s %8.3f %8.3f   (%4.1f%% of a 60 Hz frame at worst)\n", m.name.c_str(),
                    ms[0], ms[1], std::max(ms[0], ms[1]) / (1000.0 / 60) * 100);
    }
}

// A presenter set up for a method, with the render buffer drawn when the method uses it.
void Attach(FramePresenter& presenter, const MethodSetup& s, const Console& c) {
    presenter.windowedMethod = s.method;
    presenter.backWidth = s.backWidth;
    presenter.backHeight = s.backHeight;
    FrameLoop loop;
    presenter.AttachTo(loop);
    if (loop.hostPixels) {
        DrawColourIndices(c, 0, kRenderHeight,
                          reinterpret_cast<uint32_t*>(presenter.renderPixels()));
    }
}

// The whole end-of-frame step with each method.
void BenchPresenter(Console* consoles[2], int frames) {
    std::printf("\n%-16s %8s %8s   (PresentFrame: filter, opaque pass and hand-over)\n", "method",
                "picture", "noise");
    for (const MethodSetup& s : kSetups) {
        double ms[2];
        for (int f = 0; f < 2; ++f) {
            FramePresenter presenter;
            Attach(presenter, s, *consoles[f]);
            ms[f] = TimePerFrame([&] { presenter.PresentFrame(*consoles[f], false); }, frames);
        }
        std::printf("%-16s %8.3f %8.3f\n", s.name, ms[0], ms[1]);
    }
}

bool WritePictures(const Console& c, const std::string& dir) {
    Picture source(256, 240);
    DrawColourIndices(c, 0, kRenderHeight, source.pixels.data());
    bool ok = WritePngFile(dir + "/source.png",
                           RgbPictureFrom32(source.pixels.data() + kFirstShownLine * 256, 1024,
                                            kPictureWidth, kPictureHeight));
    int number = 0;
    for (const MethodSetup& s : kSetups) {
        FramePresenter presenter;
        Attach(presenter, s, c);
        presenter.PresentFrame(c, false);
        const FrameSlot* slot = presenter.exchange().Front();
        char name[64];
        std::snprintf(name, sizeof name, "/%02d-%s.png", number++, s.name);
        ok = slot && ok &&
             WritePngFile(dir + name, RgbPictureFrom32(slot->pixels.data(), slot->width * 4L,
                                                       slot->width, slot->height));
    }
    return ok;
}

int Run(int argc, char** argv) {
    std::string pngDir, rom;
    int frames = 100, after = 60;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--png") && i + 1 < argc) {
            pngDir = argv[++i];
        } else if (!std::strcmp(argv[i], "--frames") && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (!std::strcmp(argv[i], "--rom") && i + 1 < argc) {
            rom = argv[++i];
        } else if (!std::strcmp(argv[i], "--after") && i + 1 < argc) {
            after = std::max(1, std::atoi(argv[++i]));
        } else {
            std::fprintf(stderr,
                         "usage: quil-bench-filters [--frames N] [--rom FILE [--after N]] "
                         "[--png DIR]\n");
            return 2;
        }
    }

    // The two frames as the renderer leaves them for the NTSC methods: NES colour indices.
    // The magnifiers read the same pictures through the console's palette.
    std::unique_ptr<Console> picture;
    if (!rom.empty()) {
        picture = RomFrame(rom, after);
        if (!picture) return 1;
    } else {
        picture = std::make_unique<Console>();
        auto rgbState = std::make_unique<NesNtscState>();
        nes_ntsc_init(rgbState.get(), &nes_ntsc_rgb);
        InstallPalette(*picture, NesNtscPalette(*rgbState));
        const IndexFrame frame = MakeSyntheticFrame();
        for (int y = 0; y < 240; ++y) picture->ppu.frameBuffer[y] = frame[y];
    }
    auto noise = std::make_unique<Console>();
    noise->ppu.masterPalette = picture->ppu.masterPalette;
    uint32_t seed = 12345;
    for (auto& row : noise->ppu.frameBuffer) {
        for (auto& p : row) {
            seed = seed * 1664525u + 1013904223u;
            p = static_cast<uint8_t>(seed >> 26);
        }
    }
    Console* consoles[2] = {picture.get(), noise.get()};
    BenchFilters(consoles, frames);
    BenchPresenter(consoles, frames);

    if (!pngDir.empty()) {
        const bool ok = WritePictures(*picture, pngDir);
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
