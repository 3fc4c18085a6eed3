// MMC5 sound: two pulse channels that work like the console's but without a sweep unit (and
// without the silencing of short periods), clocked by the chip's own 240 Hz sequencer, and an
// 8-bit PCM level written through $5011. All three play inverted against the console's pulses.
#include <algorithm>

#include "sound/apu.h"
#include "sound/apu_tables.h"
#include "sound/expansion_sound.h"

namespace quil {

uint8_t ExpansionSoundForMapper(uint32_t mapper) {
    switch (mapper) {
        case 5:
            return kExpansionMmc5;
        case 19:
            return kExpansionN163;
        case 24:
        case 26:
            return kExpansionVrc6;
        case 69:
            return kExpansion5b;
        case 85:
            return kExpansionVrc7;
        default:
            return 0;
    }
}

void WriteMmc5Sound(Apu& apu, uint16_t address, uint8_t value) {
    Mmc5Sound& s = apu.mmc5;
    if (address >= 0x5000 && address <= 0x5007) {
        if ((address & 3) == 1) return;  // no sweep unit
        WritePulseRegister(s.pulse[(address >> 2) & 1], address & 3, value);
        return;
    }
    switch (address) {
        case 0x5010:
            s.pcmMode = value;
            break;
        case 0x5011:
            // Writes count only in write mode; a zero never reaches the DAC.
            if (!(s.pcmMode & 1) && value != 0) {
                s.pcm = value;
                if (s.pcmCount < s.pcmQueue.size()) s.pcmQueue[s.pcmCount++] = value;
            }
            break;
        case 0x5015:
            for (int k = 0; k < 2; ++k) {
                if (!((value >> k) & 1)) s.pulse[k].length = 0;
            }
            s.status = value & 3;
            break;
        default:
            break;
    }
}

uint8_t ReadMmc5SoundStatus(const Apu& apu) {
    const Mmc5Sound& s = apu.mmc5;
    return static_cast<uint8_t>((s.pulse[0].length > 0 ? 1 : 0) | (s.pulse[1].length > 0 ? 2 : 0));
}

void ClockMmc5Sound(Apu& apu) {
    Mmc5Sound& s = apu.mmc5;
    for (int k = 0; k < 2; ++k) {
        PulseChannel& p = s.pulse[k];
        if (!((s.status >> k) & 1)) continue;
        ClockPulseEnvelope(p);
        if (p.length > 0 && !(p.registers & 0x20)) --p.length;
    }
}

void RenderMmc5Sound(Mmc5Sound& s, int32_t* out, int count, float clock) {
    for (int k = 0; k < 2; ++k) {
        PulseChannel& p = s.pulse[k];
        if (!((s.status >> k) & 1) || p.length < 1) continue;
        const uint32_t increment = PhaseIncrement(p.period, 16.0f, clock);
        const uint32_t highSteps = kPulseHighSteps[(p.registers >> 6) & 3];
        const int level = static_cast<int>(p.volume & 15);
        uint32_t phase = p.phase;
        for (int i = 0; i < count; ++i) {
            out[i] += ((phase >> 16) < highSteps ? -level : level);
            phase = (phase + increment) % kPhaseModulo;
        }
        p.phase = phase;
    }
    // The 8-bit PCM level: the same step size as the console's 7-bit DAC, so full range is
    // twice the DMC's.
    const uint32_t written = std::min<uint32_t>(s.pcmCount, s.pcmQueue.size());
    s.pcmCount = 0;
    if (written >= 8 && count > 0) {
        for (int i = 0; i < count; ++i) {
            const uint32_t at = static_cast<uint32_t>(i) * written / static_cast<uint32_t>(count);
            out[i] += 128 - s.pcmQueue[at];
        }
        return;
    }
    const int pcm = 128 - s.pcm;
    if (pcm == 0) return;
    for (int i = 0; i < count; ++i) out[i] += pcm;
}

}  // namespace quil
