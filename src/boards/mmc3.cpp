#include "boards/mmc3.h"

#include "boards/board.h"
#include "boards/register_fields.h"
#include "cheats/rom_patches.h"
#include "core/cpu.h"
#include "ppu/ppu.h"

namespace quil {

namespace {

uint32_t Bank(const Console& c, int index) {
    return fields::U8(c, kMmc3Banks + (index & 7));
}

void SetBank(Console& c, int index, uint8_t v) {
    fields::SetU8(c, kMmc3Banks + (index & 7), v);
}

uint32_t SecondToLastPrg8k(const Console& c) {
    return (c.cart.prgBanks * 2 - 2) & ((c.cart.prgMask * 2 + 1) & 0xFF);
}

// Bank select bit 6 swaps the second-to-last bank and R6 between $8000 and $C000. Callers
// bracket this for ROM-patch cheats.
void MapPrg(Console& c) {
    const uint32_t select = fields::U32(c, kMmc3BankSelect);
    const uint32_t r6 = Bank(c, 6);
    const uint32_t fixed = SecondToLastPrg8k(c);
    MapPrg8k(c, 4, (select & 0x40) ? fixed : r6);
    MapPrg8k(c, 5, Bank(c, 7));
    MapPrg8k(c, 6, (select & 0x40) ? r6 : fixed);
    MapPrg8k(c, 7, LastPrg8k(c));
}

void SwitchPrgBanks(Console& c) {
    SwitchPrg(c, [&] { MapPrg(c); });
}

// R0 and R1 select 2 KB pairs; bank select bit 7 swaps the 2 KB half with the 1 KB half.
void MapChr(Console& c) {
    if (!c.cart.chr) return;  // with CHR RAM the CHR registers map nothing
    SetBank(c, 0, Bank(c, 0) & 0xFE);
    SetBank(c, 1, Bank(c, 1) & 0xFE);
    const int pairs = (fields::U32(c, kMmc3BankSelect) & 0x80) ? 4 : 0;
    const int singles = pairs ^ 4;
    for (int i = 0; i < 2; ++i) {
        MapChr1k(c, pairs + 2 * i, Bank(c, i));
        MapChr1k(c, pairs + 2 * i + 1, Bank(c, i) + 1u);
    }
    for (int i = 0; i < 4; ++i) MapChr1k(c, singles + i, Bank(c, 2 + i));
}

// The reload rule: after a reload and before the next clock, latch and enable writes also set
// the counter, so they take effect at once.
void ReloadIfJustReloaded(Console& c) {
    if (fields::U32(c, kMmc3JustReloaded) == 1) fields::SetU32(c, kMmc3IrqCounter, fields::U32(c, kMmc3IrqLatch));
}

// Only the exact register addresses are decoded; every mirror in $8000-$FFFF is ignored.
void WriteMmc3(Console& c, uint16_t address, uint8_t v) {
    switch (address) {
        case 0x8000:
            fields::SetU32(c, kMmc3BankSelect, v);
            SwitchPrgBanks(c);
            MapChr(c);
            break;
        case 0x8001: {
            const int index = fields::U32(c, kMmc3BankSelect) & 7;
            SetBank(c, index, v);
            if (index >= 6) {
                SwitchPrgBanks(c);
            } else {
                MapChr(c);
            }
            break;
        }
        case 0xA000:
            SetMirroring(c, (v & 1) ? kMirrorHorizontal : kMirrorVertical);
            break;
        case 0xC000:
            fields::SetU32(c, kMmc3IrqLatch, v);
            ReloadIfJustReloaded(c);
            break;
        case 0xC001:
            fields::SetU32(c, kMmc3IrqCounter, fields::U32(c, kMmc3IrqLatch));
            fields::SetU32(c, kMmc3JustReloaded, 1);
            break;
        case 0xE000:
            fields::SetU32(c, kMmc3IrqEnabled, 0);
            ReloadIfJustReloaded(c);
            break;
        case 0xE001:
            fields::SetU32(c, kMmc3IrqEnabled, 1);
            ReloadIfJustReloaded(c);
            break;
        default:
            break;
    }
}

// The scanline counter, run by the frame loop one eighth into every line.
void ScanlineHook(Console& c) {
    const PpuState& ppu = c.ppu.state;
    // Clocked only while rendering, on lines 0-240, and not with both pattern tables at $1000.
    if (!(ppu.mask & 0x18) || ppu.scanline > 240) return;
    if ((ppu.control & 0x18) == 0x18) return;
    fields::SetU32(c, kMmc3JustReloaded, 0);
    // The counter is eight bits wide; the mask keeps a damaged state's counter from silencing
    // the interrupt for billions of lines.
    const uint32_t old = fields::U32(c, kMmc3IrqCounter) & 0xFF;
    fields::SetU32(c, kMmc3IrqCounter, old - 1);
    if (old != 0) return;
    fields::SetU32(c, kMmc3IrqCounter, fields::U32(c, kMmc3IrqLatch));
    fields::SetU32(c, kMmc3JustReloaded, 1);
    // Taken at once or lost: there is no pending interrupt line to acknowledge.
    if (fields::U32(c, kMmc3IrqEnabled) == 1) RaiseIrq(c);
}

}  // namespace

void Mmc3PowerUp(Console& c) {
    static constexpr uint8_t kPowerUpBanks[8] = {0, 2, 4, 5, 6, 7, 0, 1};
    for (int i = 0; i < 8; ++i) SetBank(c, i, kPowerUpBanks[i]);
    fields::SetU32(c, kMmc3BankSelect, 0);
    fields::SetU32(c, kMmc3IrqCounter, 0);
    fields::SetU32(c, kMmc3IrqLatch, 0);
    fields::SetU32(c, kMmc3IrqEnabled, 0);
    fields::SetU32(c, kMmc3JustReloaded, 0);
    MapPrg(c);  // R6 = 0 and R7 = 1 map 8 KB banks 0 and 1 at $8000 and $A000
    if (c.cart.chr) {
        MapChr(c);
    } else {
        MapChrRam(c);
    }
    c.board.scanlineHook = ScanlineHook;
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteMmc3);
}

}  // namespace quil
