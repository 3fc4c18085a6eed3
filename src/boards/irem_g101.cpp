#include "boards/irem_g101.h"

#include "boards/board.h"
#include "boards/mapping_helpers.h"
#include "boards/register_fields.h"
#include "cheats/rom_patches.h"
#include "ppu/ppu.h"

namespace quil {

namespace {

// Mode bit 1 clear: $8000 = prg0, $C000 = the second-to-last 8 KB bank; set: the two swap.
// $A000 and $E000 are left alone.
void RecomputePrg(Console& c) {
    const uint32_t fixed = c.cart.prgMask * 2;
    const uint32_t prg0 = c.board.registers[kG101Prg0];
    const bool swapped = c.board.registers[kG101Mode] & 2;
    SwitchPrg(c, [&] {
        MapPrg8k(c, 4, swapped ? fixed : prg0);
        MapPrg8k(c, 6, swapped ? prg0 : fixed);
    });
}

void WriteG101(Console& c, uint16_t a, uint8_t v) {
    switch (a & 0xF000) {
        case 0x8000:
            c.board.registers[kG101Prg0] = v;
            RecomputePrg(c);
            break;
        case 0x9000:
            c.board.registers[kG101Mode] = v;
            SetMirroring(c, (v & 1) ? kMirrorVertical : kMirrorHorizontal);
            RecomputePrg(c);
            break;
        case 0xA000:
            SwitchPrg(c, [&] { MapPrg8k(c, 5, v); });
            break;
        case 0xB000:
            MapChr1k(c, a & 7, v);
            break;
        default:
            break;
    }
}

}  // namespace

void IremG101PowerUp(Console& c) {
    MapFirstAndLastPrg16k(c);
    MapFirstChrOrChrRam(c);
    // Registers start from 0, so the first write never combines with values of an earlier run.
    fields::Clear(c, 0, 2);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteG101);
}

}  // namespace quil
