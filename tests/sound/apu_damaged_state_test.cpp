// A damaged state file can put any bits into the sound registers and counters; rendering and
// clocking must stay defined (the sanitizer build checks) and keep samples in range.
#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <type_traits>
#include <vector>

#include "sound/apu_harness.h"

namespace quil::test {
namespace {

template <typename T>
void Scramble(T& value, std::mt19937& rng) {
    static_assert(std::is_trivially_copyable_v<T>);
    unsigned char bytes[sizeof(T)];
    for (auto& b : bytes) b = static_cast<unsigned char>(rng());
    std::memcpy(&value, bytes, sizeof(T));
}

TEST(ApuDamagedState, AnyRegisterAndCounterBitsRenderSafely) {
    std::mt19937 rng(1234);
    static uint8_t rom[0x2000];
    for (int round = 0; round < 100; ++round) {
        ApuHarness h;
        for (int w = 4; w < 8; ++w) h.c->bankTable[w] = rom;
        Scramble(h.c->apu.state, rng);
        Scramble(h.c->apu.vrc6, rng);
        Scramble(h.c->apu.triangleLast, rng);
        h.c->cpu.P = 0x04;  // interrupts masked: the stand-in CPU stays put
        if (round % 3 == 0) h.c->apu.state.status = 0xFF;
        h.vrc6 = true;
        h.stereo = round % 2 == 1;
        ChannelVolumes volumes{512, 512, 512, 512, 512, 512};
        h.volumes = &volumes;
        for (int b = 0; b < 8; ++b) {
            const std::vector<int16_t> s = h.Render(256);
            ASSERT_EQ(s.size(), h.stereo ? 512u : 256u);
            ClockQuarterFrame(*h.c);
            ClockHalfFrame(*h.c);
        }
    }
}

}  // namespace
}  // namespace quil::test
