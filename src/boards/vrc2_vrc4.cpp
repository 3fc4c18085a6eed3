#include "boards/vrc2_vrc4.h"

#include "boards/board.h"
#include "boards/mapping_helpers.h"
#include "boards/register_fields.h"
#include "boards/vrc_irq.h"
#include "cheats/rom_patches.h"
#include "ppu/ppu.h"

// The chips decode a few address lines only, wired differently on each board; every board puts a
// translation to the canonical layout ($x000, $x002, $x004, $x006) in front of one core.

namespace quil {

namespace {

void SetChr(Console& c, int k, uint32_t bank) {
    fields::SetU32(c, kVrcChr + 4 * k, bank);
    MapChr1k(c, k, bank);
}

void WriteCore(Console& c, uint16_t a, uint8_t v) {
    switch (a) {
        case 0x8000:
            SwitchPrg(c, [&] { MapPrg8k(c, 4, v); });
            return;
        case 0xA000:
            SwitchPrg(c, [&] { MapPrg8k(c, 5, v); });
            return;
        case 0x9000:
            SetMirroringFromCode(c, v);
            return;
        case 0xF000: {
            const uint32_t latch = fields::U32(c, kVrc4IrqBase + kVrcIrqLatch);
            fields::SetU32(c, kVrc4IrqBase + kVrcIrqLatch, (v & 15) | (latch & 0xF0));
            return;
        }
        case 0xF002: {
            const uint32_t latch = fields::U32(c, kVrc4IrqBase + kVrcIrqLatch);
            fields::SetU32(c, kVrc4IrqBase + kVrcIrqLatch, ((v & 15) << 4) | (latch & 15));
            return;
        }
        case 0xF004:
            WriteVrcIrqControl(c, kVrc4IrqBase, v);
            return;
        case 0xF006:
            AcknowledgeVrcIrq(c, kVrc4IrqBase);
            return;
        default:
            break;
    }
    // $B000-$E006: two registers per pattern page, $x000/$x004 the low nibble and $x002/$x006
    // the high bits, pages 0-1 at $B000, 2-3 at $C000, 4-5 at $D000, 6-7 at $E000.
    if (a < 0xB000 || a > 0xE006 || (a & 0x0FF9) != 0) return;
    const int k = ((a >> 12) - 0xB) * 2 + ((a >> 2) & 1);
    const uint32_t chr = fields::U32(c, kVrcChr + 4 * k);
    if (a & 2) {
        SetChr(c, k, ((v & 7u) << 4) | (chr & 15));
    } else {
        SetChr(c, k, (v & 15u) | (chr & 0x70));
    }
}

void WriteVrc4a(Console& c, uint16_t a, uint8_t v) {
    WriteCore(c, Vrc4aAddress(a), v);
}

void WriteVrc2b(Console& c, uint16_t a, uint8_t v) {
    WriteCore(c, Vrc2bAddress(a), v);
}

void WriteVrc4b(Console& c, uint16_t a, uint8_t v) {
    WriteCore(c, Vrc4bAddress(a), v);
}

// A NES 2.0 submapper names one wiring: CPU address line Low drives the register's low select
// ($x002) and line High the high one ($x004). The PRG registers answer on all of $8xxx/$Axxx.
template <int Low, int High>
void WriteWired(Console& c, uint16_t a, uint8_t v) {
    const uint16_t block = a & 0xF000;
    if (block == 0x8000 || block == 0xA000) {
        WriteCore(c, block, v);
        return;
    }
    WriteCore(c, static_cast<uint16_t>(block | (((a >> Low) & 1) << 1) | (((a >> High) & 1) << 2)),
              v);
}

void Vrc4Scanline(Console& c) {
    ClockVrcIrq(c, kVrc4IrqBase);
}

// The wiring of a mapper number's submapper; none for submapper 0 (the combined decoding).
WriteHandler WiringForSubmapper(uint32_t mapper, uint32_t submapper) {
    switch (mapper * 16 + submapper) {
        case 21 * 16 + 1:
            return WriteWired<1, 2>;  // VRC4a
        case 21 * 16 + 2:
            return WriteWired<6, 7>;  // VRC4c
        case 23 * 16 + 1:
        case 23 * 16 + 3:
            return WriteWired<0, 1>;  // VRC4f, VRC2b
        case 23 * 16 + 2:
            return WriteWired<2, 3>;  // VRC4e
        case 25 * 16 + 1:
        case 25 * 16 + 3:
            return WriteWired<1, 0>;  // VRC4b, VRC2c
        case 25 * 16 + 2:
            return WriteWired<3, 2>;  // VRC4d
        default:
            return nullptr;
    }
}

void PowerUpCore(Console& c, WriteHandler write) {
    const uint32_t submapper = c.cart.submapper;
    if (WriteHandler wired = WiringForSubmapper(c.cart.mapper(), submapper)) write = wired;
    MapLastPrg32k(c);
    MapFirstChrOrChrRam(c);
    for (int k = 0; k < 8; ++k) fields::SetU32(c, kVrcChr + 4 * k, static_cast<uint32_t>(k));
    fields::SetU32(c, kVrc4IrqBase + kVrcIrqControl, 0);
    fields::SetU32(c, kVrc4IrqBase + kVrcIrqLatch, 0);
    fields::SetU32(c, kVrc4IrqBase + kVrcIrqCounter, 0);
    // Submapper 3 of mappers 23 and 25 is a VRC2, which has no interrupt counter.
    c.board.scanlineHook = submapper == 3 ? nullptr : Vrc4Scanline;
    InstallWriteHandler(c, 0x8000, 0xFFFF, write);
}

}  // namespace

uint16_t Vrc4aAddress(uint16_t a) {
    // A6 and A7 select the register (as bits 1 and 2) when either is set; otherwise A1 and A2 do.
    if (a & 0xC0) return static_cast<uint16_t>((a & 0xFF00) | ((a >> 5) & 6));
    return a;
}

uint16_t Vrc2bAddress(uint16_t a) {
    if (a == 0x8FFF) return 0x8000;
    if (a == 0xAFFF) return 0xA000;
    // A2/A3 select the register when A0 and A1 are both clear, A0/A1 otherwise.
    if ((a & 3) == 0) return static_cast<uint16_t>((a & 0xFFF0) | ((a >> 1) & 6));
    return static_cast<uint16_t>((a & 0xFF00) | ((a & 3) * 2));
}

uint16_t Vrc4bAddress(uint16_t a) {
    // A1 stays bit 1, A0 becomes bit 2; A2 is not decoded.
    return static_cast<uint16_t>((a & 0xFFFA) | ((a & 1) * 4));
}

void Vrc4aPowerUp(Console& c) {
    PowerUpCore(c, WriteVrc4a);
}

void Vrc2bPowerUp(Console& c) {
    PowerUpCore(c, WriteVrc2b);
}

void Vrc4bPowerUp(Console& c) {
    PowerUpCore(c, WriteVrc4b);
}

}  // namespace quil
