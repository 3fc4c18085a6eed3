#include "boards/nes_event.h"

#include "boards/board.h"
#include "boards/mmc1.h"
#include "boards/register_fields.h"
#include "cheats/rom_patches.h"
#include "cpu/cpu.h"

namespace quil {

namespace {

constexpr uint32_t kTimerBit = 0x10;    // CHR register 0 bit 4: set holds the timer at zero
constexpr uint32_t kSecondChip = 0x08;  // CHR register 0 bit 3: PRG from the upper 128 KB
constexpr uint32_t kUpperFirst16k = 8;  // 16 KB bank where the upper chip starts
constexpr uint32_t kCounterTop = 0x3FFFFFFF;

bool Unlocked(const Console& c) {
    return fields::U8(c, kEventUnlock) >= 2;
}

void MapEventPrg(Console& c) {
    const uint32_t control = fields::U32(c, kMmc1Control);
    const uint32_t chr0 = fields::U32(c, kMmc1Chr0);
    const uint32_t prg = fields::U32(c, kMmc1Prg) & 7;
    SwitchPrg(c, [&] {
        if (!Unlocked(c)) {
            // Until the timer bit has gone clear and then set, the first 32 KB is wired in.
            MapPrg32k(c, 0);
        } else if (!(chr0 & kSecondChip)) {
            MapPrg32k(c, (chr0 >> 1) & 3);
        } else if (!(control & 0x08)) {
            MapPrg16k(c, 4, kUpperFirst16k + (prg & ~1u));
            MapPrg16k(c, 6, kUpperFirst16k + (prg | 1u));
        } else if (control & 0x04) {
            MapPrg16k(c, 4, kUpperFirst16k + prg);
            MapPrg16k(c, 6, kUpperFirst16k + 7);
        } else {
            MapPrg16k(c, 4, kUpperFirst16k);
            MapPrg16k(c, 6, kUpperFirst16k + prg);
        }
    });
}

void MapEvent(Console& c) {
    Mmc1MapMirroring(c);
    MapEventPrg(c);
}

void WriteEvent(Console& c, uint16_t address, uint8_t v) {
    if (!Mmc1SerialWrite(c, address, v)) return;
    const bool held = (fields::U32(c, kMmc1Chr0) & kTimerBit) != 0;
    const uint8_t unlock = fields::U8(c, kEventUnlock);
    if (unlock == 0 && !held) fields::SetU8(c, kEventUnlock, 1);
    if (unlock == 1 && held) fields::SetU8(c, kEventUnlock, 2);
    if (held) {
        // The set bit resets the counter and acknowledges the interrupt.
        fields::SetU32(c, kEventCounter, 0);
        fields::SetU8(c, kEventIrqPending, 0);
    }
    MapEvent(c);
}

// The counter runs on the CPU clock while the timer bit is clear: NTSC lines last 341/3 CPU
// cycles and PAL lines 341/3.2, so the fraction is carried from line to line. When it reaches
// the time the DIP switches set, the IRQ line stays asserted until the game sets the bit.
void EventScanline(Console& c) {
    if (fields::U8(c, kEventIrqPending)) {
        RaiseIrq(c);
        return;
    }
    if (!Unlocked(c) || (fields::U32(c, kMmc1Chr0) & kTimerBit)) return;
    const uint32_t numerator = c.isPal ? 1705 : 341;
    const uint32_t denominator = c.isPal ? 16 : 3;
    const uint32_t sum = numerator + fields::U8(c, kEventPhase) % denominator;
    fields::SetU8(c, kEventPhase, static_cast<uint8_t>(sum % denominator));
    uint32_t counter = (fields::U32(c, kEventCounter) & kCounterTop) + sum / denominator;
    if (counter > kCounterTop) counter = kCounterTop;
    fields::SetU32(c, kEventCounter, counter);
    if (counter >= NesEventTimerCycles(fields::U8(c, kEventDip))) {
        fields::SetU8(c, kEventIrqPending, 1);
        RaiseIrq(c);
    }
}

}  // namespace

uint32_t NesEventTimerCycles(uint32_t dip) {
    return 0x20000000u + (dip & 15) * 0x02000000u;
}

void NesEventPowerUp(Console& c) {
    Mmc1ResetRegisters(c);
    fields::Clear(c, kEventUnlock, 8);
    if (c.cart.chr) {
        MapChr8k(c, 0);
    } else {
        MapChrRam(c);
    }
    MapEvent(c);
    c.board.stateFixup = MapEvent;
    c.board.scanlineHook = EventScanline;
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteEvent);
}

}  // namespace quil
