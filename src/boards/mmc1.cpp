#include "boards/mmc1.h"

#include "boards/board.h"
#include "boards/register_fields.h"
#include "cheats/rom_patches.h"
#include "ppu/ppu.h"

namespace quil {

namespace {

// Register index by address: $8000 control, $A000 chr0, $C000 chr1, $E000 prg.
constexpr int kRegisterOffset[4] = {kMmc1Control, kMmc1Chr0, kMmc1Chr1, kMmc1Prg};

// The 256 KB outer PRG bank of 512 KB and 1 MB cartridges, taken from bit 4 of the CHR registers.
uint32_t OuterPrgBank(const Console& c, uint32_t control, uint32_t chr0, uint32_t chr1) {
    const uint32_t banks = c.cart.prgBanks;
    const uint32_t low = (chr0 >> 4) & 1;
    if (banks < 32) return 0;
    if (banks < 64) return low;
    if (control & 0x10) return low + 2 * ((chr1 >> 4) & 1);
    return low ? 3 : 0;
}

// Every completed register write remaps mirroring, CHR and PRG together.
void Recompute(Console& c) {
    const uint32_t control = fields::U32(c, kMmc1Control);
    const uint32_t chr0 = fields::U32(c, kMmc1Chr0);
    const uint32_t chr1 = fields::U32(c, kMmc1Chr1);
    const uint32_t o = OuterPrgBank(c, control, chr0, chr1);

    static constexpr int kMirroring[4] = {kMirrorSingleLower, kMirrorSingleUpper, kMirrorVertical,
                                          kMirrorHorizontal};
    SetMirroring(c, kMirroring[control & 3]);

    // With CHR RAM the CHR registers map nothing (they only feed the outer PRG bank).
    if (c.cart.chr) {
        if (control & 0x10) {
            MapChr4k(c, 0, chr0);
            MapChr4k(c, 4, chr1);
        } else {
            const uint32_t first = chr0 & 0xFE;
            MapChr4k(c, 0, first);
            MapChr4k(c, 4, first + 1);
        }
    }

    // All five bits of prg take part; MapPrg16k reduces every bank by the 16 KB mask, so the
    // second half of 32 KB mode with an odd last bank wraps to the start of the image.
    const uint32_t b = fields::U32(c, kMmc1Prg) + o * 16;
    SwitchPrg(c, [&] {
        if (!(control & 0x08)) {
            MapPrg16k(c, 4, b);
            MapPrg16k(c, 6, b + 1);
        } else if (control & 0x04) {
            MapPrg16k(c, 4, b);
            MapPrg16k(c, 6, c.cart.prgBanks < 32 ? (c.cart.prgBanks - 1) & 0xFF : o * 16 + 15);
        } else {
            MapPrg16k(c, 4, o * 16);
            MapPrg16k(c, 6, b);
        }
    });
}

void WriteMmc1(Console& c, uint16_t address, uint8_t v) {
    const uint32_t r = (address >> 13) & 3;
    uint32_t count = fields::U32(c, kMmc1ShiftCount);
    uint32_t value = fields::U32(c, kMmc1ShiftValue);
    // A write to another register drops the bits collected so far. A count out of range (only a
    // damaged state file holds one) starts over as well.
    if (r != fields::U32(c, kMmc1LastRegister) || count > 4) count = value = 0;
    fields::SetU32(c, kMmc1LastRegister, r);

    if (v & 0x80) {
        // Reset write: 16 KB mode with the last bank fixed; no register takes a bit.
        fields::SetU32(c, kMmc1Control, fields::U32(c, kMmc1Control) | 0x0C);
    } else {
        value |= static_cast<uint32_t>(v & 1) << count;
        if (++count < 5) {
            fields::SetU32(c, kMmc1ShiftCount, count);
            fields::SetU32(c, kMmc1ShiftValue, value);
            return;
        }
        fields::SetU32(c, kRegisterOffset[r], value & 0x1F);
    }
    fields::SetU32(c, kMmc1ShiftCount, 0);
    fields::SetU32(c, kMmc1ShiftValue, 0);
    Recompute(c);
}

}  // namespace

void Mmc1PowerUp(Console& c) {
    // lastRegister is left as it is: the first write after a reset compares against it too.
    fields::SetU32(c, kMmc1Control, 0x1F);
    fields::SetU32(c, kMmc1Chr0, 0);
    fields::SetU32(c, kMmc1Chr1, 0);
    fields::SetU32(c, kMmc1Prg, 0);
    fields::SetU32(c, kMmc1ShiftCount, 0);
    fields::SetU32(c, kMmc1ShiftValue, 0);
    if (c.cart.chr) {
        MapChr8k(c, 0);
    } else {
        MapChrRam(c);
    }
    MapPrg16k(c, 4, 0);
    MapPrg16k(c, 6, LastPrg16k(c));
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteMmc1);
}

}  // namespace quil
