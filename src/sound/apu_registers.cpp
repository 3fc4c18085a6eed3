// Sound register writes ($4000-$4017), the $4015 status read and the power-up state.
#include "sound/apu.h"
#include "sound/apu_tables.h"

namespace quil {

namespace {

void SetByte(uint32_t& registers, int index, uint8_t value) {
    const int shift = index * 8;
    registers = (registers & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
}

uint8_t Byte(uint32_t registers, int index) {
    return static_cast<uint8_t>(registers >> (index * 8));
}

void RestartDmcAddress(DmcChannel& d) {
    d.address = (d.registers[2] + 768u) * 64u;  // $C000 + $4012 x 64
}

}  // namespace

void WritePulseRegister(PulseChannel& p, int reg, uint8_t d) {
    SetByte(p.registers, reg, d);
    switch (reg) {
        case 0:
            if (d & 0x10) p.volume = d & 15u;
            break;
        case 1:
            p.sweepDivider = ((d >> 4) & 7u) + 1;
            break;
        case 2:
            p.period = Byte(p.registers, 2) + (Byte(p.registers, 3) & 7u) * 256;
            break;
        case 3:
            // The phase runs on: a rewrite of the high period byte does not restart the wave.
            p.envelopeStart = 1;
            p.period = Byte(p.registers, 2) + (Byte(p.registers, 3) & 7u) * 256;
            p.length = kLengthTable[d >> 3];
            break;
    }
}

void WriteApuRegister(Console& c, uint16_t address, uint8_t value) {
    Apu& apu = c.apu;
    ApuState& s = apu.state;
    switch (address) {
        case 0x4000:
        case 0x4001:
        case 0x4002:
        case 0x4003:
            WritePulseRegister(s.pulse[0], address & 3, value);
            break;
        case 0x4004:
        case 0x4005:
        case 0x4006:
        case 0x4007:
            WritePulseRegister(s.pulse[1], address & 3, value);
            break;
        case 0x4008: {
            TriangleChannel& t = s.triangle;
            SetByte(t.registers, 0, value);
            if ((s.status & 0x04) && t.length > 0 && t.counting == 0) t.linear = value & 127;
            break;
        }
        case 0x400A:
            SetByte(s.triangle.registers, 1, value);
            break;
        case 0x400B: {
            TriangleChannel& t = s.triangle;
            SetByte(t.registers, 2, value);
            t.holdOff = 3;
            t.counting = 0;
            t.length = kLengthTable[value >> 3];
            t.linear = Byte(t.registers, 0) & 127;
            break;
        }
        case 0x400C: {
            NoiseChannel& n = s.noise;
            SetByte(n.registers, 0, value);
            if (value & 0x10) n.volume = value & 15u;
            break;
        }
        case 0x400E:
            SetByte(s.noise.registers, 1, value);
            break;
        case 0x400F: {
            NoiseChannel& n = s.noise;
            SetByte(n.registers, 2, value);
            n.length = kLengthTable[value >> 3];
            const uint8_t control = Byte(n.registers, 0);
            n.volume = (control & 0x10) ? control & 15u : 15u;
            break;
        }
        case 0x4010:
            s.dmc.registers[0] = value;
            break;
        case 0x4011:
            // Games that stream PCM write here many times a frame; the renderer replays the
            // queued levels over the next block.
            s.dmc.registers[1] = value;
            apu.dacQueue[apu.dacCount & 4095] = value;
            apu.dacCount = (apu.dacCount + 1) & 4095;
            s.dmc.dac = 0;
            break;
        case 0x4012:
            s.dmc.registers[2] = value;
            s.dmc.bitMask = 1;
            RestartDmcAddress(s.dmc);
            s.dmc.fraction = 0;
            break;
        case 0x4013:
            s.dmc.registers[3] = value;
            s.dmc.remaining = value * 16 + 1;
            break;
        case 0x4015:
            if (!(value & 0x01)) s.pulse[0].length = 0;
            if (!(value & 0x02)) s.pulse[1].length = 0;
            if (!(value & 0x04)) {
                s.triangle.length = 0;
                s.triangle.linear = 0;
                s.triangle.holdOff = 0;
                s.triangle.counting = 0;
            }
            if (!(value & 0x08)) s.noise.length = 0;
            s.status = value;  // all eight bits: bit 7 replaces the DMC interrupt flag
            break;
        default:
            break;  // $4017: no frame interrupt and no five-step mode
    }
}

uint8_t ReadApuStatus(Console& c, uint16_t address) {
    if (address != 0x4015) return 0;
    const ApuState& s = c.apu.state;
    uint8_t v = 0;
    if ((s.status & 0x01) && s.pulse[0].length > 0) v |= 0x01;
    if ((s.status & 0x02) && s.pulse[1].length > 0) v |= 0x02;
    if (s.triangle.length > 0) v |= 0x04;
    if (s.noise.length > 0) v |= 0x08;
    if ((s.status & 0x10) && s.dmc.remaining != 0) v |= 0x10;
    return v;
}

void PowerUpApu(Console& c) {
    Apu& apu = c.apu;
    apu.state = ApuState{};
    apu.state.dmc.bitMask = 1;
    apu.dacQueue.fill(0);
    apu.dacCount = 0;
}

}  // namespace quil
