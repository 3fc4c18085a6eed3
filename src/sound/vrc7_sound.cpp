// VRC7 sound: six two-operator FM channels of the OPLL family, written from the chip's public
// description.
//
// Each channel has a modulator whose output (with self-feedback) shifts the phase of a carrier
// sine. Levels are computed in the logarithmic domain, as the chip does: a log-sine table plus
// the attenuations (envelope 0.375 dB steps, modulator level 0.75 dB steps, channel volume 3 dB
// steps, key scaling, tremolo), turned back into a linear value by an exponent table. Phase and
// envelope run at the output rate with increments computed once per block; tremolo (3.7 Hz) and
// vibrato (6.4 Hz) are applied per block.
#include <algorithm>
#include <cmath>
#include <numbers>

#include "sound/apu_tables.h"
#include "sound/expansion_sound.h"
#include "sound/vrc7_patches.h"

namespace quil {

namespace {

constexpr uint8_t kAttack = kVrc7Attack, kDecay = kVrc7Decay, kSustain = kVrc7Sustain,
                  kRelease = kVrc7Release, kOff = kVrc7Off;

constexpr double kChipRate = 3579545.0 / 72.0;  // 49716 Hz
constexpr int kSilent = 127;                    // envelope attenuation steps
// Attenuation units: 256 per halving of the amplitude (6.02 dB), so one unit is 0.0235 dB.
constexpr int kEnvelopeUnit = 16;  // 0.375 dB
constexpr int kLevelUnit = 32;     // 0.75 dB
constexpr int kVolumeUnit = 128;   // 3 dB
constexpr int kMaxAttenuation = 13 * 256;
// A carrier at full level peaks at this many mix units (a console pulse peaks at 15), so the
// six channels together stay inside the mix.
constexpr int kChannelPeak = 21;
// Samples between envelope steps (about 2.8 kHz).
constexpr int kEnvelopeRun = 16;

// Whole-cycle sine tables in the log domain: entry i of 1024 is the attenuation of sin(i) in
// units, with bit 15 set for the negative half; the half-wave table silences that half. The
// exponent table turns an attenuation back into a level (4096 at 0, 0 from kMaxAttenuation on).
constexpr uint16_t kNegative = 0x8000;
// Large enough for any table entry (at most kMaxAttenuation) plus an attenuation (limited to
// kMaxAttenuation), so the lookup needs no limit check.
constexpr int kExpSize = 8192;

struct Tables {
    std::array<uint16_t, 1024> sine{};
    std::array<uint16_t, 1024> halfSine{};
    std::array<int16_t, kExpSize> exp{};
    Tables() {
        for (int i = 0; i < 1024; ++i) {
            int quarter = i & 255;
            if (i & 256) quarter = 255 - quarter;
            const double v = std::sin((quarter + 0.5) * std::numbers::pi / 512.0);
            const auto log = static_cast<uint16_t>(std::lround(-std::log2(v) * 256.0));
            const bool negative = i & 512;
            sine[i] = static_cast<uint16_t>(log | (negative ? kNegative : 0));
            halfSine[i] = negative ? static_cast<uint16_t>(kMaxAttenuation) : log;
        }
        for (int a = 0; a < kMaxAttenuation; ++a) {
            exp[a] = static_cast<int16_t>(std::lround(4096.0 * std::pow(2.0, -(a & 255) / 256.0)) >>
                                          (a >> 8));
        }
    }
};

const Tables& Table() {
    static const Tables t;
    return t;
}

// Key-scale attenuation in dB at 6 dB per octave, by the top four F-number bits (block 7).
constexpr std::array<double, 16> kKeyScale = {0.0,  18.0, 24.0,  27.75, 30.0,  32.25, 33.75, 35.25,
                                              36.0, 37.5, 38.25, 39.0,  39.75, 40.5,  41.25, 42.0};
// Frequency multiples x 2, by the patch's MULT field.
constexpr std::array<int, 16> kMultiple = {1,  2,  4,  6,  8,  10, 12, 14,
                                           16, 18, 20, 20, 24, 24, 30, 30};

// One sample of an operator: wave is one of the sine tables, index its phase (1024 a cycle).
inline int OperatorOutput(const Tables& t, const uint16_t* wave, uint32_t index, int attenuation) {
    const uint16_t entry = wave[index & 1023];
    const int v = t.exp[(entry & 0x7FFF) + attenuation];
    return (entry & kNegative) ? -v : v;
}

// Envelope ticks per output sample (16.16) for an effective rate 0-63.
uint32_t EnvelopeIncrement(int rate, bool attack) {
    if (rate <= 0) return 0;
    rate = std::min(rate, 63);
    // (4 + rate % 4) / 4 ticks every 2^(14 - rate / 4) chip samples (attack: twice as often).
    const int shift = (rate >> 2) - (attack ? 13 : 14);
    const double perChipSample =
        (4 + (rate & 3)) / 4.0 * (shift >= 0 ? double(1 << shift) : 1.0 / double(1 << -shift));
    return static_cast<uint32_t>(perChipSample * kChipRate / kOutputRate * 65536.0);
}

struct OperatorSetup {
    uint32_t phaseIncrement = 0;
    int baseAttenuation = 0;  // level, key scaling, volume (units)
    bool halfWave = false;
    bool tremolo = false;
    std::array<uint32_t, 5> egIncrement{};  // per stage
    int sustainLevel = 0;                   // envelope steps
};

const uint8_t* PatchOf(const Vrc7Sound& s, int ch) {
    const int instrument = s.regs[0x30 + ch] >> 4;
    return instrument == 0 ? s.regs.data() : kVrc7Patches[instrument].data();
}

OperatorSetup Setup(const Vrc7Sound& s, int ch, int which, double vibrato) {
    const uint8_t* patch = PatchOf(s, ch);
    const uint32_t fnum = s.regs[0x10 + ch] | ((s.regs[0x20 + ch] & 1u) << 8);
    const int block = (s.regs[0x20 + ch] >> 1) & 7;
    const bool sustainOn = s.regs[0x20 + ch] & 0x20;
    const uint8_t flags = patch[which];
    OperatorSetup o;
    const double base = fnum * kChipRate * (1 << block) / 524288.0;  // x 2^(block - 1) / 2^18
    const double hz = base * kMultiple[flags & 15] / 2.0 * ((flags & 0x40) ? vibrato : 1.0);
    o.phaseIncrement = static_cast<uint32_t>(std::min(hz / kOutputRate, 0.5) * 4294967296.0);
    o.tremolo = flags & 0x80;
    o.halfWave = which == 0 ? (patch[3] & 0x08) : (patch[3] & 0x10);
    // Key scaling of level: the table at 6 dB/oct, scaled by the KSL field (0, 1.5, 3, 6 dB).
    const int ksl = (which == 0 ? patch[2] : patch[3]) >> 6;
    double kslDb = kKeyScale[fnum >> 5] - 6.0 * (7 - block);
    kslDb = std::max(kslDb, 0.0);
    if (ksl == 0) {
        kslDb = 0;
    } else {
        kslDb /= static_cast<double>(1 << (3 - ksl));
    }
    o.baseAttenuation = static_cast<int>(kslDb / 0.0235);
    if (which == 0) {
        o.baseAttenuation += (patch[2] & 63) * kLevelUnit;
    } else {
        o.baseAttenuation += (s.regs[0x30 + ch] & 15) * kVolumeUnit;
    }
    // Key scaling of rate.
    const int keyCode = block * 2 + ((fnum >> 8) & 1);
    const int rks = (flags & 0x10) ? keyCode : keyCode >> 2;
    auto rate = [&](int r) { return r == 0 ? 0 : r * 4 + rks; };
    const int ar = patch[4 + which] >> 4;
    const int dr = patch[4 + which] & 15;
    const int sl = patch[6 + which] >> 4;
    const int rr = patch[6 + which] & 15;
    const bool sustained = flags & 0x20;
    o.egIncrement[kAttack] = ar == 15 ? 0xFFFFFFFFu : EnvelopeIncrement(rate(ar), true);
    o.egIncrement[kDecay] = EnvelopeIncrement(rate(dr), false);
    o.egIncrement[kSustain] = sustained ? 0 : EnvelopeIncrement(rate(rr), false);
    o.egIncrement[kRelease] =
        EnvelopeIncrement(sustainOn ? rate(5) : (sustained ? rate(rr) : rate(7)), false);
    o.sustainLevel = sl * 8;
    return o;
}

inline void StepEnvelope(Vrc7Operator& op, const OperatorSetup& o) {
    const uint32_t increment = o.egIncrement[op.stage];  // 0 when off
    if (increment == 0) return;
    if (op.stage == kAttack && increment == 0xFFFFFFFFu) {
        op.envelope = 0;
        op.stage = kDecay;
        return;
    }
    op.egCounter += increment;
    uint32_t ticks = op.egCounter >> 16;
    op.egCounter &= 0xFFFF;
    if (ticks == 0) return;
    if (op.stage == kAttack) {
        while (ticks-- > 0 && op.envelope > 0) op.envelope -= (op.envelope >> 3) + 1;
        if (op.envelope <= 0) {
            op.envelope = 0;
            op.stage = kDecay;
        }
        return;
    }
    op.envelope = std::min<int32_t>(op.envelope + static_cast<int32_t>(ticks), kSilent);
    if (op.stage == kDecay && op.envelope >= o.sustainLevel) {
        op.envelope = o.sustainLevel;
        op.stage = kSustain;
    }
    if (op.envelope >= kSilent && op.stage != kAttack) op.stage = kOff;
}

void KeyOn(Vrc7Channel& c) {
    for (Vrc7Operator& op : c.op) {
        op.stage = kAttack;
        op.phase = 0;
        op.egCounter = 0;
    }
    c.feedback = {0, 0};
}

void KeyOff(Vrc7Channel& c) {
    for (Vrc7Operator& op : c.op) {
        if (op.stage != kOff) op.stage = kRelease;
    }
}

}  // namespace

void WriteVrc7Address(Apu& apu, uint8_t value) {
    apu.vrc7.address = value;
}

void WriteVrc7Data(Apu& apu, uint8_t value) {
    Vrc7Sound& s = apu.vrc7;
    const uint8_t reg = s.address & 0x3F;
    const int ch = reg & 15;
    const uint8_t old = s.regs[reg];
    s.regs[reg] = value;
    if ((reg & 0xF0) == 0x20 && ch < 6) {
        const bool was = old & 0x10, now = value & 0x10;
        if (now && !was) KeyOn(s.channel[ch]);
        if (!now && was) KeyOff(s.channel[ch]);
    }
}

void RenderVrc7Sound(Vrc7Sound& s, int32_t* out, int count) {
    const Tables& t = Table();
    // Block-rate tremolo (0 to 4.8 dB, triangle) and vibrato (about +-7 cents, sine).
    const double amPhase = s.lfoAm / 4294967296.0;
    const int tremolo =
        static_cast<int>((amPhase < 0.5 ? amPhase * 2 : 2 - amPhase * 2) * 4.8 / 0.0235);
    const double vibrato = 1.0 + 0.004 * std::sin(2 * std::numbers::pi * (s.lfoPm / 4294967296.0));
    s.lfoAm += static_cast<uint32_t>(3.7 / kOutputRate * 4294967296.0 * count);
    s.lfoPm += static_cast<uint32_t>(6.4 / kOutputRate * 4294967296.0 * count);

    for (int ch = 0; ch < 6; ++ch) {
        Vrc7Channel& c = s.channel[ch];
        Vrc7Operator& mod = c.op[0];
        Vrc7Operator& car = c.op[1];
        if (car.stage == kOff) continue;
        OperatorSetup m = Setup(s, ch, 0, vibrato);
        OperatorSetup k = Setup(s, ch, 1, vibrato);
        const int modBase = m.baseAttenuation + (m.tremolo ? tremolo : 0);
        const int carBase = k.baseAttenuation + (k.tremolo ? tremolo : 0);
        const int feedback = PatchOf(s, ch)[3] & 7;
        const int fbShift = 9 - feedback;
        const int fbMask = feedback ? ~0 : 0;
        const uint16_t* modWave = m.halfWave ? t.halfSine.data() : t.sine.data();
        const uint16_t* carWave = k.halfWave ? t.halfSine.data() : t.sine.data();
        // Envelopes move once per run of kEnvelopeRun samples, by that many samples' worth.
        for (auto& inc : m.egIncrement) inc = inc == 0xFFFFFFFFu ? inc : inc * kEnvelopeRun;
        for (auto& inc : k.egIncrement) inc = inc == 0xFFFFFFFFu ? inc : inc * kEnvelopeRun;
        uint32_t modPhase = mod.phase, carPhase = car.phase;
        int fb0 = c.feedback[0], fb1 = c.feedback[1];
        for (int i = 0; i < count; i += kEnvelopeRun) {
            StepEnvelope(mod, m);
            StepEnvelope(car, k);
            const int modAttenuation =
                std::min(modBase + mod.envelope * kEnvelopeUnit, kMaxAttenuation);
            const int carAttenuation =
                std::min(carBase + car.envelope * kEnvelopeUnit, kMaxAttenuation);
            const int end = std::min(count, i + kEnvelopeRun);
            if (modAttenuation >= kMaxAttenuation && fb0 == 0 && fb1 == 0) {
                // A silent modulator: the carrier alone.
                for (int j = i; j < end; ++j) {
                    const int carOut = OperatorOutput(t, carWave, carPhase >> 22, carAttenuation);
                    out[j] += ((carOut * kChannelPeak) >> 12);
                    modPhase += m.phaseIncrement;
                    carPhase += k.phaseIncrement;
                }
                continue;
            }
            for (int j = i; j < end; ++j) {
                const int fb = ((fb0 + fb1) >> fbShift) & fbMask;
                const int modOut =
                    OperatorOutput(t, modWave, (modPhase >> 22) + fb, modAttenuation);
                fb1 = fb0;
                fb0 = modOut;
                const int carOut =
                    OperatorOutput(t, carWave, (carPhase >> 22) + (modOut >> 1), carAttenuation);
                out[j] += ((carOut * kChannelPeak) >> 12);
                modPhase += m.phaseIncrement;
                carPhase += k.phaseIncrement;
            }
        }
        mod.phase = modPhase;
        car.phase = carPhase;
        c.feedback = {fb0, fb1};
    }
}

}  // namespace quil
