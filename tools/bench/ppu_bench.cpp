// Cost of the picture unit per emulated frame: 240 lines rendered (background, sprites) and
// converted to host pixels, the way the frame loop drives it.
//
// Usage: quil-bench [frames]   (default 20000)
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <random>
#include <vector>

#include "core/bus.h"
#include "ppu/palette.h"
#include "ppu/ppu.h"
#include "ppu/renderer.h"

namespace {

using namespace quil;

struct Scene {
    std::unique_ptr<Console> console = std::make_unique<Console>();
    std::vector<uint8_t> chr = std::vector<uint8_t>(0x2000);
    std::vector<uint8_t> pixels = std::vector<uint8_t>(0x8000);
    std::vector<uint8_t> surface = std::vector<uint8_t>(256 * 240 * 4);
};

// A busy screen: random tiles and attributes in both tables, fine scroll, and 64 sprites packed
// into seven bands of nine, so 56 lines carry eight sprites each and overflow.
void BuildScene(Scene& s, bool sprites) {
    Console& c = *s.console;
    InstallBusHandlers(c, true);
    ResetPpu(c, kMirrorVertical);
    std::mt19937 random(12345);
    for (auto& b : s.chr) b = static_cast<uint8_t>(random());
    c.cart.chr = s.chr.data();
    c.cart.chrSize = static_cast<uint32_t>(s.chr.size());
    c.cart.chrCache.assign(0x8000, 0);
    DecodeChrRom(c, 1);
    c.ppu.hasChrRom = true;
    for (int page = 0; page < 8; ++page) {
        MapChrPage(c, page, s.chr.data() + page * 0x400, c.cart.chrCache.data() + page * 0x1000);
    }
    for (auto& b : c.ppu.state.nametableRam) b = static_cast<uint8_t>(random());
    for (uint32_t i = 0; i < 32; ++i) {
        WritePpuRegister(c, 0x2006, 0x3F);
        WritePpuRegister(c, 0x2006, static_cast<uint8_t>(i));
        WritePpuRegister(c, 0x2007, static_cast<uint8_t>(random() & 63));
    }
    for (int i = 0; i < 64; ++i) {
        uint8_t* e = &c.ppu.state.oam[i * 4];
        e[0] = sprites ? static_cast<uint8_t>((i / 9) * 32 + 10) : 0xFF;
        e[1] = static_cast<uint8_t>(random());
        e[2] = static_cast<uint8_t>(random() & 0xE3);
        e[3] = static_cast<uint8_t>(random());
    }
    WritePpuRegister(c, 0x2000, 0x11);
    WritePpuRegister(c, 0x2005, 93);
    WritePpuRegister(c, 0x2005, 17);
}

double RunFrames(Scene& s, int frames, int depth, uint8_t mask, bool hostRow) {
    Console& c = *s.console;
    WritePpuRegister(c, 0x2001, mask);
    const int pitch = 256 * 4;
    const auto start = std::chrono::steady_clock::now();
    for (int f = 0; f < frames; ++f) {
        c.ppu.state.renderAddress = c.ppu.state.latchAddress;
        for (uint32_t line = 0; line < 240; ++line) {
            c.ppu.state.scanline = line;
            c.ppu.state.status = 0;
            RenderScanline(c, hostRow ? s.surface.data() + line * pitch : nullptr, depth);
        }
    }
    const auto end = std::chrono::steady_clock::now();
    return std::chrono::duration<double, std::micro>(end - start).count() / frames;
}

void Report(const char* what, double usPerFrame) {
    std::printf("%-44s %8.2f us/frame %8.1f ns/line\n", what, usPerFrame, usPerFrame * 1000 / 240);
}

}  // namespace

int main(int argc, char** argv) {
    const int frames = argc > 1 ? std::max(1, std::atoi(argv[1])) : 20000;
    const int only = argc > 2 ? std::atoi(argv[2]) : -1;
    Scene busy;
    BuildScene(busy, true);
    Scene plain;
    BuildScene(plain, false);
    struct Variant {
        const char* what;
        Scene* scene;
        int depth;
        uint8_t mask;
        bool hostRow;
    };
    const Variant variants[] = {
        {"32-bit, background + 64 sprites", &busy, 32, 0x1E, true},
        {"32-bit, background only", &plain, 32, 0x1E, true},
        {"32-bit, greyscale", &busy, 32, 0x1F, true},
        {"32-bit, full emphasis", &busy, 32, 0xFE, true},
        {"24-bit, background + sprites", &busy, 24, 0x1E, true},
        {"16-bit, background + sprites", &busy, 16, 0x1E, true},
        {"colour indices (no host row)", &busy, 0, 0x1E, false},
        {"rendering off, 32-bit", &busy, 32, 0x00, true},
    };
    std::printf("picture unit, %d frames each (quil-bench [frames] [variant])\n", frames);
    int index = 0;
    for (const Variant& v : variants) {
        if (only < 0 || only == index) {
            if (only < 0) RunFrames(*v.scene, frames / 10 + 1, v.depth, v.mask, v.hostRow);
            char label[64];
            std::snprintf(label, sizeof label, "%d %s", index, v.what);
            Report(label, RunFrames(*v.scene, frames, v.depth, v.mask, v.hostRow));
        }
        ++index;
    }
    return 0;
}
