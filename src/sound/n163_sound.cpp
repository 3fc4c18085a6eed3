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

void RenderN163Sound(N163Sound& s, int32_t* out, int count, float clock) {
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
        // The position in the wave with 23 fraction bits (seven more than the RAM keeps).
        const uint32_t wrap = length << 23;
        const uint32_t ramPhase = r[1] | (r[3] << 8) | (r[5] << 16);
        uint32_t phase = static_cast<uint32_t>(
            ((static_cast<uint64_t>(ramPhase) << 7) | (s.phaseFraction[ch] & 0x7F)) % wrap);
        const uint32_t increment =
            static_cast<uint32_t>(static_cast<uint64_t>(frequency * updates * 128.0) % wrap);
        if (volume != 0) {
            // The wave as this block plays it: (sample - 8) x volume per position.
            std::array<int16_t, 256> level;
            for (uint32_t k = 0; k < length; ++k) {
                const uint32_t at = (start + k) & 0xFF;
                level[k] =
                    static_cast<int16_t>((((ram[at >> 1] >> ((at & 1) * 4)) & 15) - 8) * volume);
            }
            // Runs of samples up to the next wrap of the wave need no wrap check.
            for (int i = 0; i < n;) {
                const uint32_t toWrap = increment ? (wrap - phase + increment - 1) / increment
                                                  : static_cast<uint32_t>(n);
                const int end = static_cast<int>(std::min<uint32_t>(toWrap, n - i)) + i;
                for (; i < end; ++i) {
                    sum[i] += level[phase >> 23];
                    phase += increment;
                }
                if (phase >= wrap) phase -= wrap;
            }
        } else {
            phase = static_cast<uint32_t>(
                (phase + static_cast<uint64_t>(increment) * static_cast<uint64_t>(n)) % wrap);
        }
        const uint32_t kept = phase >> 7;
        r[1] = static_cast<uint8_t>(kept);
        r[3] = static_cast<uint8_t>(kept >> 8);
        r[5] = static_cast<uint8_t>(kept >> 16);
        s.phaseFraction[ch] = static_cast<uint8_t>(phase & 0x7F);
    }
    // (sample - 8) x volume spans -120..105 per channel: the average over the active channels,
    // at half that scale.
    const int32_t scale = 32768 / active;
    for (int i = 0; i < n; ++i) out[i] += ((sum[i] * scale) >> 16);
}

}  // namespace quil
