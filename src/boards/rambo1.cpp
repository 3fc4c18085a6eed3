#include "boards/rambo1.h"

#include "boards/board.h"
#include "boards/register_fields.h"
#include "cheats/rom_patches.h"
#include "cpu/cpu.h"
#include "ppu/ppu.h"

namespace quil {

namespace {

// CPU cycles per scanline in 16.16 fixed point (113.6667 NTSC, 106.5773 PAL).
constexpr uint32_t kNtscLineCycles = 7449259;
constexpr uint32_t kPalLineCycles = 6984650;
constexpr uint32_t kCyclesPerClock = 4u << 16;

uint32_t Bank(const Console& c, int index) {
    return fields::U8(c, kRambo1Banks + (index & 15));
}

// Bank select bit 6: R6, R7, R15 at $8000, $A000, $C000, or R15, R6, R7. $E000 is the last bank.
void MapPrg(Console& c) {
    const bool rotated = fields::U32(c, kRambo1Select) & 0x40;
    MapPrg8k(c, 4, Bank(c, rotated ? 15 : 6));
    MapPrg8k(c, 5, Bank(c, rotated ? 6 : 7));
    MapPrg8k(c, 6, Bank(c, rotated ? 7 : 15));
    MapPrg8k(c, 7, LastPrg8k(c));
}

// Bank select bit 5 (K) splits R0/R1's 2 KB pairs into 1 KB banks with R8/R9; bit 7 swaps the
// pattern halves.
void MapChr(Console& c) {
    if (!c.cart.chr) return;  // with CHR RAM the registers map nothing
    const uint32_t select = fields::U32(c, kRambo1Select);
    const int swap = (select & 0x80) ? 4 : 0;
    uint32_t banks[8];
    if (select & 0x20) {
        banks[0] = Bank(c, 0), banks[1] = Bank(c, 8), banks[2] = Bank(c, 1), banks[3] = Bank(c, 9);
    } else {
        banks[0] = Bank(c, 0) & 0xFE, banks[1] = Bank(c, 0) | 1;
        banks[2] = Bank(c, 1) & 0xFE, banks[3] = Bank(c, 1) | 1;
    }
    for (int k = 0; k < 4; ++k) banks[4 + k] = Bank(c, 2 + k);
    for (int k = 0; k < 8; ++k) MapChr1k(c, k ^ swap, banks[k]);
}

// One counter clock: a $C001 write makes the next clock load latch + 1, an empty counter loads
// the latch, otherwise it counts down and interrupts on reaching 0. So after $C001 the first
// interrupt comes latch + 2 clocks later, and then every latch + 1 clocks.
void ClockCounter(Console& c) {
    const uint32_t latch = fields::U32(c, kRambo1IrqLatch) & 0xFF;
    uint32_t counter = fields::U32(c, kRambo1IrqCounter) & 0x1FF;  // latch + 1 needs nine bits
    if (fields::U32(c, kRambo1IrqReload)) {
        fields::SetU32(c, kRambo1IrqReload, 0);
        counter = latch + 1;
    } else if (counter == 0) {
        counter = latch;
    } else if (--counter == 0 && fields::U32(c, kRambo1IrqEnabled)) {
        RaiseIrq(c);
    }
    fields::SetU32(c, kRambo1IrqCounter, counter);
}

void ScanlineHook(Console& c) {
    if (fields::U32(c, kRambo1IrqCycleMode)) {
        uint32_t fraction = fields::U32(c, kRambo1CycleFraction) % kCyclesPerClock;
        fraction += c.cart.region ? kPalLineCycles : kNtscLineCycles;
        for (; fraction >= kCyclesPerClock; fraction -= kCyclesPerClock) ClockCounter(c);
        fields::SetU32(c, kRambo1CycleFraction, fraction);
        return;
    }
    // Scanline mode: clocked as MMC3's counter is, while rendering on lines 0-240.
    const PpuState& ppu = c.ppu.state;
    if (!(ppu.mask & 0x18) || ppu.scanline > 240) return;
    if ((ppu.control & 0x18) == 0x18) return;
    ClockCounter(c);
}

void WriteRambo1(Console& c, uint16_t address, uint8_t v) {
    switch (address & 0xE001) {
        case 0x8000:
            fields::SetU32(c, kRambo1Select, v);
            SwitchPrg(c, [&] { MapPrg(c); });
            MapChr(c);
            break;
        case 0x8001: {
            const int index = fields::U32(c, kRambo1Select) & 15;
            fields::SetU8(c, kRambo1Banks + index, v);
            if (index == 6 || index == 7 || index == 15) {
                SwitchPrg(c, [&] { MapPrg(c); });
            } else {
                MapChr(c);
            }
            break;
        }
        case 0xA000:
            SetMirroring(c, (v & 1) ? kMirrorHorizontal : kMirrorVertical);
            break;
        case 0xC000:
            fields::SetU32(c, kRambo1IrqLatch, v);
            break;
        case 0xC001:
            fields::SetU32(c, kRambo1IrqCycleMode, v & 1);
            fields::SetU32(c, kRambo1IrqReload, 1);
            fields::SetU32(c, kRambo1CycleFraction, 0);
            break;
        case 0xE000:
            fields::SetU32(c, kRambo1IrqEnabled, 0);
            break;
        case 0xE001:
            fields::SetU32(c, kRambo1IrqEnabled, 1);
            break;
        default:
            break;
    }
}

}  // namespace

void Rambo1PowerUp(Console& c) {
    static constexpr uint8_t kPowerUpBanks[16] = {0, 2, 4, 5, 6, 7, 0, 1, 1, 3, 0, 0, 0, 0, 0, 0};
    for (int i = 0; i < 16; ++i) fields::SetU8(c, kRambo1Banks + i, kPowerUpBanks[i]);
    fields::Clear(c, kRambo1Select, kRambo1CycleFraction + 4 - kRambo1Select);
    MapPrg(c);
    if (!c.cart.chr) MapChrRam(c);
    MapChr(c);
    c.board.scanlineHook = ScanlineHook;
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteRambo1);
}

}  // namespace quil
