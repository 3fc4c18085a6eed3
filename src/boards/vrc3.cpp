#include "boards/vrc3.h"

#include "boards/board.h"
#include "boards/mapping_helpers.h"
#include "boards/register_fields.h"
#include "cheats/rom_patches.h"
#include "cpu/cpu.h"

namespace quil {

namespace {

void WriteVrc3(Console& c, uint16_t a, uint8_t v) {
    uint8_t& control = c.board.registers[kVrc3Control];
    switch (a & 0xF000) {
        case 0x8000:
        case 0x9000:
        case 0xA000:
        case 0xB000: {
            const int shift = ((a >> 12) - 8) * 4;
            const uint32_t latch = fields::U32(c, kVrc3Latch) & ~(0xFu << shift);
            fields::SetU32(c, kVrc3Latch, latch | ((v & 0xFu) << shift));
            break;
        }
        case 0xC000:
            control = v & 7;
            if (v & 2) fields::SetU32(c, kVrc3Counter, fields::U32(c, kVrc3Latch) & 0xFFFF);
            break;
        case 0xD000:  // acknowledge
            control = static_cast<uint8_t>((control & ~2) | ((control & 1) << 1));
            break;
        case 0xF000:
            SwitchPrg(c, [&] { MapPrg16k(c, 4, v & 7); });
            break;
        default:
            break;
    }
}

// Counts up; passing the top (of 16 bits, or of the low 8 in eight-bit mode) interrupts and
// reloads from the latch. The cycles past the overflow carry into the reloaded count.
void Vrc3Scanline(Console& c) {
    const uint8_t control = c.board.registers[kVrc3Control];
    if (!(control & 2)) return;
    const uint32_t span = (control & 4) ? 0x100 : 0x10000;
    const uint32_t counter = fields::U32(c, kVrc3Counter) & 0xFFFF;
    const uint32_t latch = fields::U32(c, kVrc3Latch) & (span - 1);
    const uint32_t high = counter & ~(span - 1);
    uint32_t low = (counter & (span - 1)) + static_cast<uint32_t>(CpuCyclesPerScanline(c));
    if (low < span) {
        fields::SetU32(c, kVrc3Counter, high | low);
        return;
    }
    low = latch + (low - span) % (span - latch);
    fields::SetU32(c, kVrc3Counter, high | low);
    RaiseIrq(c);
}

}  // namespace

void Vrc3PowerUp(Console& c) {
    MapFirstAndLastPrg16k(c);
    MapFirstChrOrChrRam(c);
    fields::Clear(c, 0, 9);
    c.board.scanlineHook = Vrc3Scanline;
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteVrc3);
}

}  // namespace quil
