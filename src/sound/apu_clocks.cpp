// Frame-sequencer steps, applied after each rendered block: envelopes and the triangle's linear
// counter four times a frame, length counters and sweeps twice a frame.
#include "sound/apu.h"
#include "sound/expansion_sound.h"

namespace quil {

namespace {

// control is the channel's first register byte: bits 0-3 the divider reload, bit 5 loop.
void ClockEnvelope(uint32_t control, uint32_t& volume, uint32_t& divider) {
    if (divider > 0) {
        --divider;
        return;
    }
    divider = control & 15;
    if (volume > 0) {
        --volume;
    } else if (control & 0x20) {
        volume = 15;
    }
}

void ClockSweep(PulseChannel& p, bool onesComplement) {
    const uint32_t r = p.registers;
    if (p.sweepDivider > 1) {
        --p.sweepDivider;
        return;
    }
    p.sweepDivider = ((r >> 12) & 7) + 1;
    const uint32_t shift = (r >> 8) & 7;
    if (shift == 0) return;
    const uint32_t delta = p.period >> shift;
    // The result is not limited: periods outside 8-2047 silence the channel when rendered.
    if (r & 0x800) {
        p.period = onesComplement ? p.period - delta - 1 : p.period - delta;
    } else {
        p.period += delta;
    }
}

}  // namespace

void ClockPulseEnvelope(PulseChannel& p) {
    if (p.length < 1 || (p.registers & 0x10)) return;
    if (p.envelopeStart) {
        p.envelopeStart = 0;
        p.volume = 15;
        p.envelopeDivider = p.registers & 15;
    }
    ClockEnvelope(p.registers, p.volume, p.envelopeDivider);
}

void ClockQuarterFrame(Console& c) {
    ApuState& s = c.apu.state;
    for (int k = 0; k < 2; ++k) {
        PulseChannel& p = s.pulse[k];
        if (!((s.status >> k) & 1)) continue;
        ClockPulseEnvelope(p);
    }
    NoiseChannel& n = s.noise;
    if ((s.status & 0x08) && n.length >= 1 && !(n.registers & 0x10)) {
        ClockEnvelope(n.registers, n.volume, n.envelopeDivider);
    }
    ClockMmc5Sound(c.apu);  // 240 Hz, whether or not a board has the chip
    TriangleChannel& t = s.triangle;
    const bool control = (t.registers & 0x80) != 0;  // $4008 bit 7 holds the linear counter
    if ((s.status & 0x04) && !control) {
        if (t.counting) {
            if (t.linear > 0) --t.linear;
        } else if (t.holdOff > 0) {
            if (--t.holdOff == 0) t.counting = 1;
        }
    }
}

void ClockHalfFrame(Console& c) {
    ApuState& s = c.apu.state;
    for (int k = 0; k < 2; ++k) {
        PulseChannel& p = s.pulse[k];
        if (!((s.status >> k) & 1) || p.length <= 0) continue;
        if (!(p.registers & 0x20)) --p.length;
        if (p.registers & 0x8000) ClockSweep(p, k == 0);  // pulse 1 negates in ones' complement
    }
    TriangleChannel& t = s.triangle;
    if ((s.status & 0x04) && !(t.registers & 0x80) && t.length > 0) --t.length;
    NoiseChannel& n = s.noise;
    if ((s.status & 0x08) && !(n.registers & 0x20) && n.length > 0) --n.length;
}

}  // namespace quil
