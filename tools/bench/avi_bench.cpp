// quil-bench-avi: the cost of an AVI capture per written frame with each offered encoder: the
// whole process's processor time (the encoding worker included) and the emulation thread's
// share (copying the frame into the queue). The picture is the synthetic NES-like frame,
// scrolled by a pixel each frame so that no two frames are alike.
//
//   quil-bench-avi [--frames N] [--out FILE]
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "core/console.h"
#include "ppu/palette.h"
#include "synthetic_frame.h"
#include "video/avi_capture.h"

namespace quil {
namespace {

double CpuMs(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return t.tv_sec * 1e3 + t.tv_nsec / 1e6;
}

int Main(int argc, char** argv) {
    int frames = 300;
    std::string out = (std::filesystem::temp_directory_path() / "quil-bench-avi.avi").string();
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--frames") == 0 && i + 1 < argc) {
            frames = std::max(1, std::atoi(argv[++i]));
        } else if (std::strcmp(argv[i], "--out") == 0 && i + 1 < argc) {
            out = argv[++i];
        } else {
            std::fprintf(stderr, "usage: quil-bench-avi [--frames N] [--out FILE]\n");
            return 2;
        }
    }
    auto console = std::make_unique<Console>();
    Console& c = *console;
    InstallPalette(c, true);
    const IndexFrame picture = MakeSyntheticFrame();
    // Each frame's 256 x 224 picture, built before the timing.
    std::vector<std::vector<uint32_t>> pictures(8, std::vector<uint32_t>(256 * 224));
    for (size_t f = 0; f < pictures.size(); ++f) {
        for (int y = 0; y < 224; ++y) {
            for (int x = 0; x < 256; ++x) {
                const uint8_t index = picture[y + kAviFirstLine][(x + f) & 255] & 63;
                pictures[f][y * 256 + x] = c.ppu.masterPalette[index];
            }
        }
    }
    std::vector<int16_t> sound(735, 0);
    std::printf("%-10s %14s %14s %10s\n", "encoder", "ms/frame", "emu ms/frame", "KB/frame");
    for (const AviEncoder& e : AviEncoders()) {
        AviCapturePtr capture = OpenAviCapture(out, 1);
        if (!capture || !ChooseCompression(*capture, AviCompression{e.name, 75})) {
            std::printf("%-10s cannot be set up\n", e.name.c_str());
            continue;
        }
        const double process0 = CpuMs(CLOCK_PROCESS_CPUTIME_ID);
        double emulation = 0;
        for (int f = 0; f < 2 * frames; ++f) {
            const double t0 = CpuMs(CLOCK_THREAD_CPUTIME_ID);
            for (size_t i = 0; i < sound.size(); ++i)
                sound[i] = static_cast<int16_t>((f * 37 + i * 91) & 0x3FFF);
            WriteAudioBlock(*capture, reinterpret_cast<const uint8_t*>(sound.data()),
                            static_cast<uint32_t>(sound.size() * 2));
            WriteVideoFrame(*capture, pictures[f / 2 % pictures.size()].data(), 256 * 4);
            emulation += CpuMs(CLOCK_THREAD_CPUTIME_ID) - t0;
        }
        const bool ok = CloseAviCapture(std::move(capture));
        const double total = CpuMs(CLOCK_PROCESS_CPUTIME_ID) - process0;
        std::error_code ec;
        const double kb = static_cast<double>(std::filesystem::file_size(out, ec)) / 1024 / frames;
        std::printf("%-10s %14.3f %14.3f %10.1f%s\n", e.name.c_str(), total / frames,
                    emulation / frames, ec ? 0.0 : kb, ok ? "" : "  (write failed)");
    }
    std::filesystem::remove(out);
    return 0;
}

}  // namespace
}  // namespace quil

int main(int argc, char** argv) {
    return quil::Main(argc, argv);
}
