// Namco 163 sound: up to eight wavetable channels sharing 128 bytes of sound RAM.
//
// The chip updates one channel every 15 CPU cycles and puts that channel alone on its output,
// so each channel is heard for 1/n of the time: the mix is the average of the active channels,
// and eight channels are as loud as one. Channel i's registers sit at $40 + 8i: frequency
// (18 bits at +0, +2, +4 bits 0-1), phase (24 bits at +1, +3, +5; 16 fraction bits), wave
// length 256 - (+4 & $FC) samples, wave start (in 4-bit samples) at +6, volume at +7 bits 0-3.
// $7F bits 4-6 hold the number of active channels - 1; the active ones are the highest.
#include <algorithm>

#include "sound/apu_tables.h"
#include "sound/expansion_sound.h"

namespace quil {

void WriteN163Address(Apu& apu, uint8_t value) {
    apu.n163.address = value;
}

void WriteN163Data(Apu& apu, uint8_t value) {
    N163Sound& s = apu.n163;
    s.ram[s.address & 0x7F] = value;
    if (s.address & 0x80) s.address = static_cast<uint8_t>(0x80 | ((s.address + 1) & 0x7F));
}

uint8_t ReadN163Data(Apu& apu) {
    N163Sound& s = apu.n163;
    const uint8_t value = s.ram[s.address & 0x7F];
    if (s.address & 0x80) s.address = static_cast<uint8_t>(0x80 | ((s.address + 1) & 0x7F));
    return value;
}

void RenderN163Sound(N163Sound& s, int16_t* out, int count, float clock) {
    if (s.disabled) return;
    std::array<uint8_t, 128>& ram = s.ram;
    const int active = ((ram[0x7F] >> 4) & 7) + 1;
    // Channel updates per output sample; the phase advances by the frequency at each update.
    const double updates = static_cast<double>(clock) / (15.0 * active * kOutputRate);
    std::array<int32_t, 256> sum{};
    const int n = std::min(count, 256);
    for (int ch = 8 - active; ch < 8; ++ch) {
        uint8_t* r = ram.data() + 0x40 + ch * 8;
        const int volume = r[7] & 15;
        const uint32_t frequency = r[0] | (r[2] << 8) | ((r[4] & 3u) << 16);
        const uint32_t length = 256 - (r[4] & 0xFCu);
        const uint32_t start = r[6];
        // Phase with eight more fraction bits than the RAM keeps.
        const uint64_t wrap = static_cast<uint64_t>(length) << 24;
        uint64_t phase = ((static_cast<uint64_t>(r[1] | (r[3] << 8) | (r[5] << 16)) << 8) |
                          s.phaseFraction[ch]) %
                         wrap;
        const uint64_t increment = static_cast<uint64_t>(frequency * updates * 256.0);
        if (volume != 0) {
            for (int i = 0; i < n; ++i) {
                const uint32_t at = (static_cast<uint32_t>(phase >> 24) + start) & 0xFF;
                const int sample = (ram[at >> 1] >> ((at & 1) * 4)) & 15;
                sum[i] += (sample - 8) * volume;
                phase += increment;
                if (phase >= wrap) phase %= wrap;
            }
        } else {
            phase = (phase + increment * static_cast<uint64_t>(n)) % wrap;
        }
        r[1] = static_cast<uint8_t>(phase >> 8);
        r[3] = static_cast<uint8_t>(phase >> 16);
        r[5] = static_cast<uint8_t>(phase >> 24);
        s.phaseFraction[ch] = static_cast<uint8_t>(phase);
    }
    // (sample - 8) x volume spans -120..105 per channel: the average over the active channels,
    // at half that scale.
    const int32_t scale = 32768 / active;
    for (int i = 0; i < n; ++i) out[i] = static_cast<int16_t>(out[i] + ((sum[i] * scale) >> 16));
}

}  // namespace quil
