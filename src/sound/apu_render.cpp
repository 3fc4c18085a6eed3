// Block rendering: each channel into its own 8-bit buffer, then gains and the 16-bit mix.
//
// Pitches come from phase increments computed once per block in single precision and truncated;
// per sample the pulse, triangle and VRC6 pulse work is integer only.
#include <algorithm>
#include <array>
#include <cstring>

#include "core/bus.h"
#include "cpu/cpu.h"
#include "sound/apu.h"
#include "sound/apu_tables.h"
#include "sound/expansion_sound.h"

namespace quil {

namespace {

constexpr int kMaxBlock = 256;

enum ChannelIndex { kPulse1, kPulse2, kTriangle, kNoise, kDmc, kVrc6, kChannelCount };
// The other expansion chips follow in the gains; their samples are 16 bits wide, as several
// channels of one chip together pass the 8-bit range.
enum ExpansionIndex { kMmc5 = kChannelCount, kN163, kVrc7, k5b };

using ChannelBuffers = std::array<std::array<int8_t, kMaxBlock>, kChannelCount>;

int8_t TowardZero(int8_t v) {
    return static_cast<int8_t>(v > 0 ? v - 1 : (v < 0 ? v + 1 : 0));
}

void RenderPulse(PulseChannel& p, bool enabled, int8_t* buf, int count, float clock) {
    if (!enabled || p.length < 1) return;
    if (p.period > 2047 || p.period < 8) return;
    const uint32_t r = p.registers;
    // Top period bit set with neither sweep enable ($4001 bit 7) nor negate ($4001 bit 3).
    if ((r & (1u << 26)) && !(r & 0x8800)) return;
    const uint32_t increment = PhaseIncrement(p.period, 16.0f, clock);
    const uint32_t highSteps = kPulseHighSteps[(r >> 6) & 3];
    const int8_t level = static_cast<int8_t>(p.volume & 15);
    uint32_t phase = p.phase;
    for (int i = 0; i < count; ++i) {
        buf[i] = (phase >> 16) < highSteps ? level : static_cast<int8_t>(-level);
        phase = (phase + increment) % kPhaseModulo;
    }
    p.phase = phase;
}

void RenderTriangle(Apu& apu, int8_t* buf, int count, float clock) {
    TriangleChannel& t = apu.state.triangle;
    if (!(apu.state.status & 0x04)) return;
    if (t.length < 1 || t.linear < 1) {
        // A stopped triangle holds its level and decays by one unit every fourth sample, so
        // stopping mid-wave does not click.
        int8_t last = apu.triangleLast;
        for (int i = 0; i < count; ++i) {
            if ((i & 3) == 0) last = TowardZero(last);
            buf[i] = last;
        }
        apu.triangleLast = last;
        return;
    }
    const uint32_t period = ((t.registers >> 8) & 0xFF) + ((t.registers >> 16) & 7) * 256;
    if (period < 4) return;
    const uint32_t increment = PhaseIncrement(period, 32.0f, clock);
    uint32_t phase = t.phase;
    int8_t out = apu.triangleLast;
    for (int i = 0; i < count; ++i) {
        out = kTriangleSequence[(phase >> 16) & 31];
        buf[i] = out;
        phase = (phase + increment) % kPhaseModulo;
    }
    t.phase = phase;
    apu.triangleLast = out;
}

void RenderNoise(Apu& apu, int8_t* buf, int count, float clock) {
    NoiseChannel& n = apu.state.noise;
    if (!(apu.state.status & 0x08) || n.length < 1) return;
    const uint32_t rate = (n.registers >> 8) & 15;  // $400E bits 0-3
    if (rate == 0) return;
    const float stepSamples = static_cast<float>(kNoisePeriods[rate] + 1) / clock * kOutputRate;
    const bool shortMode = (n.registers & 0x8000) != 0;  // $400E bit 7: feedback from bit 6
    const int volume = static_cast<int>(n.volume & 15);
    int amplitude = n.negative ? -volume : volume;
    uint32_t shift = apu.noiseShift;
    float countdown = n.countdown;
    for (int i = 0; i < count; ++i) {
        countdown -= 1.0f;
        if (countdown < 0.0f) {
            countdown = stepSamples;  // the fractional remainder is dropped
            const uint32_t b = shift & 1;
            const uint32_t feedback = ((shortMode ? shift >> 6 : shift >> 1) ^ shift) & 1;
            shift = (shift >> 1) | (feedback << 14);
            n.negative = b == 0 ? 1 : 0;
            amplitude = b ? volume : -volume;
        }
        buf[i] = static_cast<int8_t>(amplitude * 5 / 8);  // x 0.625, truncated towards 0
    }
    n.countdown = countdown;
    apu.noiseShift = static_cast<uint16_t>(shift);
}

int8_t DmcLevel(int32_t dac) {
    return static_cast<int8_t>(dac + (dac >> 1));
}

void RenderDmc(Console& c, int8_t* buf, int count) {
    ApuState& s = c.apu.state;
    DmcChannel& d = s.dmc;
    d.dac = std::clamp(d.dac, -32, 31);  // a no-op unless a damaged state file set it
    if (!(s.status & 0x10)) return;
    int i = 0;
    if (d.remaining > 0) {
        const float rateStep = static_cast<float>(kDmcRates[d.registers[0] & 15]) / kOutputRate;
        for (; i < count; ++i) {
            d.fraction += rateStep;
            buf[i] = DmcLevel(d.dac);
            if (d.fraction < 1.0f) continue;
            d.fraction -= 1.0f;
            if (d.remaining != 0) {
                const uint8_t byte = PeekWindow(c, d.address);
                d.dac = (byte & d.bitMask) ? std::min(d.dac + 1, 31) : std::max(d.dac - 1, -32);
                if (d.bitMask == 128) {
                    d.bitMask = 1;
                    d.remaining -= 1;
                    c.cpu.cycles += kCycle;  // the byte fetch steals a CPU cycle
                    d.address = ((d.address + 1) & 0x7FFF) | 0x8000;
                } else {
                    d.bitMask <<= 1;
                }
            } else if (d.registers[0] & 0x40) {
                d.address = (d.registers[2] + 768u) * 64u;
                d.remaining = d.registers[3] * 16 + 1;
                d.bitMask = 1;
                d.fraction = 0;
                s.status &= 0x7F;
            } else {
                if ((d.registers[0] & 0x80) && !(s.status & 0x80)) {
                    s.status |= 0x80;
                    RaiseIrq(c);
                }
                ++i;
                break;
            }
        }
    }
    // No sample playing: the output level relaxes towards 0 by one step every fourth sample.
    for (; i < count; ++i) {
        if ((i & 3) == 0) d.dac += d.dac > 0 ? -1 : (d.dac < 0 ? 1 : 0);
        buf[i] = DmcLevel(d.dac);
    }
}

// Eight or more $4011 writes since the last block replace the DMC output with the written
// levels stretched over the block; two to seven wait for the next block; one is dropped.
void ApplyDacQueue(Apu& apu, int8_t* buf, int count, bool isPal) {
    const uint32_t n = apu.dacCount;
    if (n >= 8) {
        const float step = static_cast<float>(n * 4 * (isPal ? 50 : 60)) / kOutputRate;
        float position = 0.0f;
        for (int i = 0; i < count; ++i) {
            // PAL's longest block reaches just past the last write: hold the last level.
            const uint32_t index = std::min(static_cast<uint32_t>(position), n - 1);
            buf[i] = static_cast<int8_t>((apu.dacQueue[index] & 127) - 64);
            position += step;
        }
        apu.dacCount = 0;
    } else if (n < 2) {
        apu.dacCount = 0;
    }
}

void RenderVrc6(Vrc6Channels& v, int8_t* buf, int count, float clock) {
    for (Vrc6Pulse& p : v.pulse) {
        const uint32_t r = p.registers;
        const uint32_t period = (r >> 8) & 0xFFF;
        if (!(r & 0x800000) || period == 0 || (r & 0x80)) continue;
        const uint32_t increment = PhaseIncrement(period, 16.0f, clock);
        const uint32_t highSteps = (((r >> 4) & 7) + 1) * 2;
        const int level = static_cast<int>(r & 15);
        uint32_t phase = p.phase;
        for (int i = 0; i < count; ++i) {
            buf[i] = static_cast<int8_t>(buf[i] + ((phase >> 16) < highSteps ? level : -level));
            phase = (phase + increment) % kPhaseModulo;
        }
        p.phase = phase;
    }
    Vrc6Saw& saw = v.saw;
    const uint32_t r = saw.registers;
    if (!(r & 0x800000)) return;
    const float reload = static_cast<float>(2 * ((r >> 8) & 0xFFF));
    for (int i = 0; i < count; ++i) {
        saw.countdown -= kSawCyclesPerSample;
        if (saw.countdown < 0.0f) {
            saw.step += 1;
            saw.countdown += reload;
            saw.accumulator += r & 63;
            if (saw.step >= 7) {
                saw.step = 0;
                saw.accumulator = 0;
            }
        }
        buf[i] = static_cast<int8_t>(buf[i] + ((saw.accumulator >> 3) & 15));
    }
}

void ApplyGain(int8_t* buf, int count, int gain) {
    for (int i = 0; i < count; ++i) {
        buf[i] = static_cast<int8_t>(std::clamp((buf[i] * gain) >> 8, -128, 127));
    }
}

// The sum of six channels at full level with raised gains passes the 16-bit range: saturate
// instead of letting it wrap into a loud click.
int16_t Saturate(int32_t v) {
    return static_cast<int16_t>(std::clamp(v, -32768, 32767));
}

// Adds the chips other than the VRC6 that are present, each with its gain, into extra. A chip
// at unity gain renders straight into it.
void RenderExpansion(Apu& apu, int32_t* extra, int count, uint8_t expansion, float clock,
                     const ChannelVolumes* volumes) {
    std::array<int32_t, kMaxBlock> chip;
    auto render = [&](int index, auto&& renderChip) {
        const int gain =
            volumes ? __atomic_load_n(&(*volumes)[index], __ATOMIC_RELAXED) : int16_t{256};
        if (gain == 256) {
            renderChip(extra);
            return;
        }
        std::memset(chip.data(), 0, sizeof(int32_t) * static_cast<size_t>(count));
        renderChip(chip.data());
        for (int i = 0; i < count; ++i) extra[i] += (chip[i] * gain) >> 8;
    };
    if (expansion & kExpansionMmc5) {
        render(kMmc5, [&](int32_t* out) { RenderMmc5Sound(apu.mmc5, out, count, clock); });
    }
    if (expansion & kExpansionN163) {
        render(kN163, [&](int32_t* out) { RenderN163Sound(apu.n163, out, count, clock); });
    }
    if (expansion & kExpansionVrc7) {
        render(kVrc7, [&](int32_t* out) { RenderVrc7Sound(apu.vrc7, out, count); });
    }
    if (expansion & kExpansion5b) {
        render(k5b, [&](int32_t* out) { Render5bSound(apu.sunsoft5b, out, count, clock); });
    }
}

}  // namespace

void RenderAudioBlock(Console& c, int16_t* out, int count, bool isPal, bool stereo,
                      uint8_t expansion, const ChannelVolumes* volumes) {
    count = std::clamp(count, 0, kMaxBlock);
    Apu& apu = c.apu;
    const float clock = isPal ? kPalClock : kNtscClock;
    const uint8_t status = apu.state.status;

    ChannelBuffers ch;
    for (auto& b : ch) std::memset(b.data(), 0, static_cast<size_t>(count));

    RenderPulse(apu.state.pulse[0], status & 0x01, ch[kPulse1].data(), count, clock);
    RenderPulse(apu.state.pulse[1], status & 0x02, ch[kPulse2].data(), count, clock);
    RenderTriangle(apu, ch[kTriangle].data(), count, clock);
    RenderNoise(apu, ch[kNoise].data(), count, clock);
    RenderDmc(c, ch[kDmc].data(), count);
    ApplyDacQueue(apu, ch[kDmc].data(), count, isPal);
    if (expansion & kExpansionVrc6) RenderVrc6(apu.vrc6, ch[kVrc6].data(), count, clock);
    std::array<int32_t, kMaxBlock> extra;
    std::memset(extra.data(), 0, sizeof(int32_t) * static_cast<size_t>(count));
    if (expansion & ~kExpansionVrc6)
        RenderExpansion(apu, extra.data(), count, expansion, clock, volumes);

    if (volumes) {
        // The mixer changes gains from the user-interface thread while blocks are rendered:
        // each is read once per block, atomically (the mixer stores them the same way).
        for (int k = 0; k < kChannelCount; ++k) {
            ApplyGain(ch[k].data(), count, __atomic_load_n(&(*volumes)[k], __ATOMIC_RELAXED));
        }
    }

    if (stereo) {
        for (int i = 0; i < count; ++i) {
            const int common =
                ch[kTriangle][i] + ch[kNoise][i] + ch[kDmc][i] + ch[kVrc6][i] + extra[i];
            out[2 * i] = Saturate((ch[kPulse1][i] + common) * 256);
            out[2 * i + 1] = Saturate((ch[kPulse2][i] + common) * 256);
        }
    } else {
        for (int i = 0; i < count; ++i) {
            const int sum = ch[kPulse1][i] + ch[kPulse2][i] + ch[kTriangle][i] + ch[kNoise][i] +
                            ch[kDmc][i] + ch[kVrc6][i] + extra[i];
            out[i] = Saturate(sum * 256);
        }
    }
}

}  // namespace quil
