// Cost of the RAM cheat step that runs after every CPU slice (262 times an NTSC frame), with an
// empty list and with 128 cheats (the most the cheat database holds) of 1, 31 (the most a
// 255-character code line holds) and 255 (the most a cheat holds) codes each, all switched on.
//
// Usage: quil-bench-cheats [calls]   (default 2000000)
#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <memory>
#include <string>

#include "cheats/cheat_list.h"
#include "cheats/rom_patches.h"
#include "core/bus.h"

namespace {

using namespace quil;

constexpr int kSlicesPerFrame = 262;
constexpr double kFrameNs = 1e9 / 60.0988;  // one NTSC frame

// Fills list with cheats codes each, on addresses spread over RAM and save RAM.
void FillList(CheatList& list, int cheats, int codes) {
    for (int i = 0; i < cheats; ++i) {
        CheatEntry e;
        e.kind = kCheatRaw;
        e.enabled = 1;
        e.name = "Cheat " + std::to_string(i);
        for (int j = 0; j < codes; ++j) {
            const int n = i * codes + j;
            const uint16_t address =
                static_cast<uint16_t>(n % 3 == 2 ? 0x6000 + (n * 7) % 0x2000 : (n * 13) % 0x800);
            e.codes.push_back(RamCode{address, static_cast<uint8_t>(n)});
        }
        AppendCheat(list, std::move(e));
    }
}

// Process CPU time per call: on a busy machine it is steadier than wall time.
double NsPerCall(Console& c, long calls) {
    const std::clock_t start = std::clock();
    for (long i = 0; i < calls; ++i) ApplyRamCheats(c);
    return static_cast<double>(std::clock() - start) * 1e9 / CLOCKS_PER_SEC /
           static_cast<double>(calls);
}

}  // namespace

int main(int argc, char** argv) {
    const long calls = argc > 1 ? std::max(1L, std::atol(argv[1])) : 2000000;
    std::printf("RAM cheats after every CPU slice (%d slices a frame)\n", kSlicesPerFrame);
    struct Variant {
        const char* what;
        int cheats, codes;
    };
    const Variant variants[] = {
        {"no cheats", 0, 0},
        {"128 cheats x 1 code", 128, 1},
        {"128 cheats x 31 codes", 128, 31},
        {"128 cheats x 255 codes", 128, 255},
    };
    for (const Variant& v : variants) {
        auto console = std::make_unique<Console>();
        Console& c = *console;
        InstallBusHandlers(c, true);
        CheatList list;
        AttachCheatList(c, list);
        FillList(list, v.cheats, v.codes);
        const long n = v.codes > 0 ? std::max(1L, calls / v.codes) : calls;
        NsPerCall(c, n / 10 + 1);  // warm up
        const double ns = NsPerCall(c, n);
        const double frameUs = ns * kSlicesPerFrame / 1000;
        std::printf("%-24s %10.1f ns/call %9.2f us/frame %6.2f%% of a frame\n", v.what, ns, frameUs,
                    100 * frameUs * 1000 / kFrameNs);
    }
    return 0;
}
