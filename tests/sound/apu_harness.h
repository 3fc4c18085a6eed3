// A console with only the bus and the sound unit powered up, and helpers to render and measure.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "core/bus.h"
#include "core/console.h"
#include "sound/apu.h"

namespace quil::test {

inline constexpr double kNtscCpuClock = 1789772.8;
inline constexpr double kPalCpuClock = 1662607.1;
inline constexpr int kNtscBlocks[4] = {184, 184, 184, 183};

struct ApuHarness {
    std::unique_ptr<Console> c = std::make_unique<Console>();
    bool pal = false;
    bool stereo = false;
    bool vrc6 = false;
    const ChannelVolumes* volumes = nullptr;

    ApuHarness() {
        InstallBusHandlers(*c, true);
        PowerUpApu(*c);
    }

    void Write(uint16_t address, uint8_t value) { WriteBus(*c, address, value); }
    uint8_t Status() { return ReadBus(*c, 0x4015); }

    // One block of count samples (count values, or count pairs in stereo).
    std::vector<int16_t> Render(int count) {
        std::vector<int16_t> out(static_cast<size_t>(count) * (stereo ? 2 : 1));
        RenderAudioBlock(*c, out.data(), count, pal, stereo, vrc6, volumes);
        return out;
    }

    // Whole NTSC frames as the frame loop makes them: four blocks, each followed by the
    // quarter-frame clock (and the half-frame clock after the first and third) when clocked.
    std::vector<int16_t> RenderFrames(int frames, bool clocked) {
        std::vector<int16_t> all;
        for (int f = 0; f < frames; ++f) {
            for (int b = 0; b < 4; ++b) {
                const std::vector<int16_t> block = Render(kNtscBlocks[b]);
                all.insert(all.end(), block.begin(), block.end());
                if (clocked) {
                    ClockQuarterFrame(*c);
                    if (b == 0 || b == 2) ClockHalfFrame(*c);
                }
            }
        }
        return all;
    }
};

// Transitions from a negative sample to a non-negative one (every stride-th value from offset).
inline int RisingCrossings(const std::vector<int16_t>& s, int stride = 1, int offset = 0) {
    int n = 0;
    for (size_t i = offset + stride; i < s.size(); i += stride) {
        if (s[i - stride] < 0 && s[i] >= 0) ++n;
    }
    return n;
}

inline int PeakLevel(const std::vector<int16_t>& s) {
    int peak = 0;
    for (int16_t v : s) peak = std::max(peak, std::abs(static_cast<int>(v)));
    return peak;
}

inline bool Silent(const std::vector<int16_t>& s) {
    return PeakLevel(s) == 0;
}

}  // namespace quil::test
