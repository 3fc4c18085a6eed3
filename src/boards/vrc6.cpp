#include "boards/vrc6.h"

#include <bit>
#include <cmath>

#include "boards/board.h"
#include "boards/mapping_helpers.h"
#include "boards/register_fields.h"
#include "boards/vrc_irq.h"
#include "cheats/rom_patches.h"
#include "ppu/ppu.h"

namespace quil {

namespace {

// Phases run modulo $200000 (32 steps in 16.16).
constexpr uint32_t kPhaseMask = 0x1FFFFF;

// A sound register byte: kept in the register block and handed to the sound unit at once.
void WriteSound(Console& c, int group, uint32_t& channelRegisters, uint16_t a, uint8_t v) {
    const int byte = a & 3;
    c.board.registers[group + byte] = v;
    const uint32_t shift = 8u * byte;
    channelRegisters = (channelRegisters & ~(0xFFu << shift)) | (uint32_t{v} << shift);
}

void SetVrc6Mirroring(Console& c, uint8_t v) {
    switch (v & 0x7F) {
        case 0x20:
            SetMirroring(c, kMirrorVertical);
            break;
        case 0x24:
            SetMirroring(c, kMirrorHorizontal);
            break;
        case 0x04:
        case 0x28:
            SetMirroring(c, kMirrorSingleLower);
            break;
        case 0x08:
        case 0x2C:
            SetMirroring(c, kMirrorSingleUpper);
            break;
        default:
            break;  // other layouts (CHR ROM nametables) are not modelled
    }
}

void WriteVrc6(Console& c, uint16_t a, uint8_t v) {
    Vrc6Channels& sound = c.apu.vrc6;
    switch (a) {
        case 0x8000:
            SwitchPrg(c, [&] { MapPrg16k(c, 4, v); });
            break;
        case 0x9000:
        case 0x9001:
        case 0x9002:
            WriteSound(c, kVrc6Pulse1, sound.pulse[0].registers, a, v);
            break;
        case 0xA000:
        case 0xA001:
        case 0xA002:
            WriteSound(c, kVrc6Pulse2, sound.pulse[1].registers, a, v);
            break;
        case 0xB000:
        case 0xB001:
        case 0xB002:
            WriteSound(c, kVrc6Saw, sound.saw.registers, a, v);
            break;
        case 0xB003:
            SetVrc6Mirroring(c, v);
            break;
        case 0xC000:
            SwitchPrg(c, [&] { MapPrg8k(c, 6, v); });
            break;
        case 0xD000:
        case 0xD001:
        case 0xD002:
        case 0xD003:
            MapChr1k(c, a & 3, v);
            break;
        case 0xE000:
        case 0xE001:
        case 0xE002:
        case 0xE003:
            MapChr1k(c, (a & 3) + 4, v);
            break;
        case 0xF000:
            fields::SetU32(c, kVrc6IrqBase + kVrcIrqLatch, v);
            break;
        case 0xF001:
            WriteVrcIrqControl(c, kVrc6IrqBase, v);
            break;
        case 0xF002:
            // The acknowledge that keeps the counter running also clocks it once.
            AcknowledgeVrcIrq(c, kVrc6IrqBase);
            ClockVrcIrq(c, kVrc6IrqBase);
            break;
        default:
            break;
    }
}

void WriteVrc6b(Console& c, uint16_t a, uint8_t v) {
    WriteVrc6(c, Vrc6bAddress(a), v);
}

void Vrc6Scanline(Console& c) {
    ClockVrcIrq(c, kVrc6IrqBase);
    StoreVrc6Channels(c);
}

// After a state load: the sound channels come back from the block, and $6000 shows save RAM.
void Vrc6StateFixup(Console& c) {
    c.bankTable[3] = c.cart.saveRam.data();
    LoadVrc6Channels(c);
}

void PowerUpVrc6(Console& c, WriteHandler write) {
    MapFirstAndLastPrg16k(c);
    MapFirstChrOrChrRam(c);
    fields::Clear(c, 0, kVrc6BlockSize);
    LoadVrc6Channels(c);  // all channels silent
    c.board.scanlineHook = Vrc6Scanline;
    c.board.stateFixup = Vrc6StateFixup;
    InstallWriteHandler(c, 0x8000, 0xFFFF, write);
}

void StorePulse(Console& c, int group, const Vrc6Pulse& p) {
    fields::SetU32(c, group, p.registers);
    fields::SetU32(c, group + 4, p.phase);
}

void LoadPulse(const Console& c, int group, Vrc6Pulse& p) {
    p.registers = fields::U32(c, group) & 0xFFFFFF;
    p.phase = fields::U32(c, group + 4) & kPhaseMask;
}

}  // namespace

uint16_t Vrc6bAddress(uint16_t a) {
    return static_cast<uint16_t>((a & 0xFFFC) | ((a & 1) << 1) | ((a >> 1) & 1));
}

void Vrc6aPowerUp(Console& c) {
    PowerUpVrc6(c, WriteVrc6);
}

void Vrc6bPowerUp(Console& c) {
    PowerUpVrc6(c, WriteVrc6b);
}

void StoreVrc6Channels(Console& c) {
    const Vrc6Channels& s = c.apu.vrc6;
    StorePulse(c, kVrc6Pulse1, s.pulse[0]);
    StorePulse(c, kVrc6Pulse2, s.pulse[1]);
    fields::SetU32(c, kVrc6Saw, s.saw.registers);
    fields::SetU32(c, kVrc6Saw + 4, s.saw.accumulator);
    fields::SetU32(c, kVrc6Saw + 8, s.saw.step);
    fields::SetU32(c, kVrc6Saw + 12, std::bit_cast<uint32_t>(s.saw.countdown));
}

void LoadVrc6Channels(Console& c) {
    Vrc6Channels& s = c.apu.vrc6;
    LoadPulse(c, kVrc6Pulse1, s.pulse[0]);
    LoadPulse(c, kVrc6Pulse2, s.pulse[1]);
    s.saw.registers = fields::U32(c, kVrc6Saw) & 0xFFFFFF;
    s.saw.accumulator = fields::U32(c, kVrc6Saw + 4);
    s.saw.step = fields::U32(c, kVrc6Saw + 8) % 7;
    // A countdown from a damaged file that is not a number or lies far beyond the longest
    // period would stall the sawtooth for good; it restarts from 0 instead.
    const float countdown = std::bit_cast<float>(fields::U32(c, kVrc6Saw + 12));
    s.saw.countdown = (std::isfinite(countdown) && countdown >= -64.0f && countdown <= 8192.0f)
                          ? countdown
                          : 0.0f;
}

}  // namespace quil
