// Sunsoft 5B sound (a YM2149F on the CPU clock, halved): three squares of clock / (32 x period),
// one noise generator (17-bit shift register, clock / (32 x period)) and one 32-step envelope
// (clock / (16 x period) steps), mixed into the squares by register 7. Volumes are logarithmic:
// 1.5 dB per envelope step, a fixed volume v standing for envelope step 2v + 1.
//
// The squares are rendered around zero (the chip's output is one-sided; the hardware's
// coupling removes the offset, and so does leaving it out here, which keeps the headroom).
#include <algorithm>
#include <cmath>

#include "sound/apu_tables.h"
#include "sound/expansion_sound.h"

namespace quil {

namespace {

// Peak-to-peak level per envelope step: step 31 (volume 15) swings 60, twice a console pulse
// at full volume; each step below is 1.5 dB quieter and step 0 is silent.
struct LevelTable {
    std::array<int16_t, 32> level{};
    LevelTable() {
        for (int e = 1; e < 32; ++e) {
            level[e] =
                static_cast<int16_t>(std::lround(60.0 * std::pow(10.0, (e - 31) * 1.5 / 20.0)));
        }
    }
};

const LevelTable& Levels() {
    static const LevelTable table;
    return table;
}

uint32_t StepsPerSample(uint32_t period, float cyclesPerStep, float clock) {
    if (period == 0) period = 1;
    return static_cast<uint32_t>(static_cast<double>(clock) / (cyclesPerStep * period) /
                                 kOutputRate * 65536.0);
}

void RestartEnvelope(Sunsoft5bSound& s) {
    s.envelopeStep = 0;
    s.envelopePhase = 0;
    s.envelopeHolding = 0;
    s.envelopeAttack = (s.regs[13] >> 2) & 1;
}

// One envelope step: the shape (register 13: continue, attack, alternate, hold) decides what
// follows the 32nd.
void StepEnvelope(Sunsoft5bSound& s) {
    if (s.envelopeHolding) return;
    if (++s.envelopeStep < 32) return;
    const uint8_t shape = s.regs[13];
    if (!(shape & 8)) {
        s.envelopeHolding = 1;
        s.envelopeAttack = 0;  // held at level 0
    } else if (shape & 1) {
        s.envelopeHolding = 1;
        if (shape & 2) s.envelopeAttack ^= 1;
    } else {
        if (shape & 2) s.envelopeAttack ^= 1;
        s.envelopeStep = 0;
    }
}

// The envelope's level 0-31 now.
int EnvelopeLevel(const Sunsoft5bSound& s) {
    if (s.envelopeHolding) {
        return s.envelopeAttack ? 31 : 0;
    }
    return s.envelopeAttack ? s.envelopeStep : 31 - s.envelopeStep;
}

}  // namespace

void Write5bAddress(Apu& apu, uint8_t value) {
    apu.sunsoft5b.address = value;
}

void Write5bData(Apu& apu, uint8_t value) {
    Sunsoft5bSound& s = apu.sunsoft5b;
    if (s.address & 0xF0) return;  // a high nibble in the address locks the data port
    s.regs[s.address] = value;
    if (s.address == 13) RestartEnvelope(s);
}

void Render5bSound(Sunsoft5bSound& s, int32_t* out, int count, float clock) {
    const std::array<int16_t, 32>& levels = Levels().level;
    const uint8_t mixer = s.regs[7];
    const bool envelopeUsed = (s.regs[8] | s.regs[9] | s.regs[10]) & 0x10;
    const bool noiseUsed = (mixer & 0x38) != 0x38;
    const uint32_t envelopeSteps = StepsPerSample(s.regs[11] | (s.regs[12] << 8), 16.0f, clock);
    const uint32_t noiseSteps = StepsPerSample(s.regs[6] & 31, 32.0f, clock);
    // Envelope and noise run whether heard or not; a block of a silent generator moves at once.
    if (!envelopeUsed) {
        uint64_t total = s.envelopePhase + static_cast<uint64_t>(envelopeSteps) * count;
        for (uint64_t k = std::min<uint64_t>(total >> 16, 64); k > 0; --k) StepEnvelope(s);
        s.envelopePhase = static_cast<uint32_t>(total & 0xFFFF);
    }
    if (!noiseUsed) {
        const uint64_t total = s.noisePhase + static_cast<uint64_t>(noiseSteps) * count;
        s.noisePhase = static_cast<uint32_t>(total & 0xFFFF);
    }
    for (int ch = 0; ch < 3; ++ch) {
        const uint8_t volumeReg = s.regs[8 + ch];
        const bool useEnvelope = volumeReg & 0x10;
        const int fixedLevel = levels[(volumeReg & 15) ? (volumeReg & 15) * 2 + 1 : 0];
        if (!useEnvelope && fixedLevel == 0) continue;
        const bool toneOn = !((mixer >> ch) & 1);
        const bool noiseOn = !((mixer >> (ch + 3)) & 1);
        const uint32_t period = s.regs[ch * 2] | ((s.regs[ch * 2 + 1] & 15) << 8);
        const double frequency = static_cast<double>(clock) / (32.0 * (period ? period : 1));
        // A tone above hearing averages out to its middle level.
        const bool toneAudible = toneOn && frequency < 20000.0;
        const uint32_t increment =
            toneAudible ? static_cast<uint32_t>(frequency / kOutputRate * 4294967296.0) : 0;
        if (!useEnvelope && !noiseOn) {
            uint32_t phase = s.tonePhase[ch];
            const int half = fixedLevel / 2;
            if (toneAudible) {
                for (int i = 0; i < count; ++i) {
                    out[i] += (phase < 0x80000000u ? half : -half);
                    phase += increment;
                }
            } else if (!toneOn) {
                for (int i = 0; i < count; ++i) out[i] += half;
            }
            s.tonePhase[ch] = phase;
        }
    }
    // Channels with noise or the envelope share the generators, which run first.
    struct Shared {
        bool envelope, tone, noise;
        int half;  // half the fixed level
        uint32_t increment, phase;
    };
    std::array<Shared, 3> voices{};
    int voiceCount = 0;
    for (int ch = 0; ch < 3; ++ch) {
        const uint8_t v = s.regs[8 + ch];
        const bool noiseOn = !((mixer >> (ch + 3)) & 1);
        if (!((v & 0x10) || ((v & 15) && noiseOn))) continue;
        const uint32_t period = s.regs[ch * 2] | ((s.regs[ch * 2 + 1] & 15) << 8);
        const double frequency = static_cast<double>(clock) / (32.0 * (period ? period : 1));
        // A tone above hearing is heard as its middle level: left out like a disabled tone.
        const bool toneOn = !((mixer >> ch) & 1) && frequency < 20000.0;
        voices[voiceCount++] = {
            (v & 0x10) != 0,
            toneOn,
            noiseOn,
            levels[(v & 15) ? (v & 15) * 2 + 1 : 0] / 2,
            toneOn ? static_cast<uint32_t>(frequency / kOutputRate * 4294967296.0) : 0,
            s.tonePhase[ch]};
    }
    if (voiceCount == 0) return;
    // The generators first, sample by sample: the envelope's half level and the noise bit.
    const uint32_t envelopeRun = envelopeUsed ? envelopeSteps : 0;
    const uint32_t noiseRun = noiseUsed ? noiseSteps : 0;
    std::array<int16_t, 256> envelopeHalf;
    std::array<uint8_t, 256> noiseBit;
    const int n = std::min(count, 256);
    uint32_t envelopePhase = s.envelopePhase, noisePhase = s.noisePhase;
    uint32_t noiseShift = s.noiseShift;
    int half = levels[EnvelopeLevel(s)] / 2;
    for (int i = 0; i < n; ++i) {
        envelopePhase += envelopeRun;
        if (envelopePhase >= 0x10000) {
            for (uint32_t k = std::min<uint32_t>(envelopePhase >> 16, 64); k > 0; --k) {
                StepEnvelope(s);
            }
            envelopePhase &= 0xFFFF;
            half = levels[EnvelopeLevel(s)] / 2;
        }
        envelopeHalf[i] = static_cast<int16_t>(half);
        noisePhase += noiseRun;
        while (noisePhase >= 0x10000) {
            noisePhase -= 0x10000;
            const uint32_t bit = (noiseShift ^ (noiseShift >> 3)) & 1;
            noiseShift = (noiseShift >> 1) | (bit << 16);
        }
        noiseBit[i] = static_cast<uint8_t>(noiseShift & 1);
    }
    s.envelopePhase = envelopePhase;
    s.noisePhase = noisePhase;
    s.noiseShift = noiseShift;
    // Then each voice: level from the envelope or fixed, gated by its tone and noise.
    for (int k = 0; k < voiceCount; ++k) {
        Shared& v = voices[k];
        uint32_t phase = v.phase;
        const uint32_t toneMask = v.tone ? 0x80000000u : 0;  // tone off: always high
        const uint8_t noiseMask = v.noise ? 1 : 0;           // noise off: always high
        for (int i = 0; i < n; ++i) {
            const int h = v.envelope ? envelopeHalf[i] : v.half;
            const bool high = !(phase & toneMask) && (noiseBit[i] | !noiseMask);
            out[i] += (high ? h : -h);
            phase += v.increment;
        }
        v.phase = phase;
    }
    int k = 0;
    for (int ch = 0; ch < 3; ++ch) {
        const uint8_t v = s.regs[8 + ch];
        const bool noiseOn = !((mixer >> (ch + 3)) & 1);
        if ((v & 0x10) || ((v & 15) && noiseOn)) s.tonePhase[ch] = voices[k++].phase;
    }
}

}  // namespace quil
