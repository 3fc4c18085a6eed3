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

constexpr uint32_t k8k = 0x2000;
constexpr uint32_t kBoardRam16k = 2;
constexpr uint32_t kBoardRam32k = 3;

// SNROM (CHR RAM, at most 256 KB of PRG) wires CHR bit 4 to the work RAM's enable: set, the RAM
// is off. Larger boards use that bit for PRG instead.
bool WorkRamDisabled(const Console& c, uint32_t chr0) {
    return !c.cart.chr && c.cart.prgBanks < 32 && (chr0 & 0x10);
}

// Window $6000: the 8 KB save RAM, or one 8 KB bank of SOROM's 16 KB (CHR bit 3) or SXROM's
// 32 KB (CHR bits 2-3), or nothing while SNROM's RAM is disabled.
void MapWorkRam(Console& c) {
    const uint32_t chr0 = fields::U32(c, kMmc1Chr0);
    CartridgeImage& cart = c.cart;
    uint8_t* window = cart.saveRam.data();
    if (WorkRamDisabled(c, chr0)) {
        window = c.emptyWindow.data();
    } else if (cart.boardRamKind == kBoardRam16k && cart.boardRam.size() >= 2 * k8k) {
        window = cart.boardRam.data() + ((chr0 >> 3) & 1) * k8k;
    } else if (cart.boardRamKind == kBoardRam32k && cart.boardRam.size() >= 4 * k8k) {
        window = cart.boardRam.data() + ((chr0 >> 2) & 3) * k8k;
    }
    c.bankTable[3] = window;
    c.windowMask[3] = 0x1FFF;
}

// Writes reach whatever RAM the window shows; nothing while it is disabled.
void WriteWorkRam(Console& c, uint16_t address, uint8_t v) {
    if (c.bankTable[3] != c.emptyWindow.data()) c.bankTable[3][address & 0x1FFF] = v;
}

// Every completed register write remaps mirroring, CHR and PRG together.
void Recompute(Console& c) {
    const uint32_t control = fields::U32(c, kMmc1Control);
    const uint32_t chr0 = fields::U32(c, kMmc1Chr0);
    const uint32_t chr1 = fields::U32(c, kMmc1Chr1);
    const uint32_t o = OuterPrgBank(c, control, chr0, chr1);

    Mmc1MapMirroring(c);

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

    MapWorkRam(c);

    // All five bits of prg take part in 16 KB mode; MapPrg16k reduces every bank by the 16 KB
    // mask. In 32 KB mode the chip ignores bit 0, as a game writing an odd number expects.
    const uint32_t b = fields::U32(c, kMmc1Prg) + o * 16;
    SwitchPrg(c, [&] {
        if (!(control & 0x08)) {
            MapPrg16k(c, 4, b & ~1u);
            MapPrg16k(c, 6, b | 1u);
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
    if (Mmc1SerialWrite(c, address, v)) Recompute(c);
}

}  // namespace

void Mmc1MapMirroring(Console& c) {
    static constexpr int kMirroring[4] = {kMirrorSingleLower, kMirrorSingleUpper, kMirrorVertical,
                                          kMirrorHorizontal};
    SetMirroring(c, kMirroring[fields::U32(c, kMmc1Control) & 3]);
}

bool Mmc1SerialWrite(Console& c, uint16_t address, uint8_t v) {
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
            return false;
        }
        fields::SetU32(c, kRegisterOffset[r], value & 0x1F);
    }
    fields::SetU32(c, kMmc1ShiftCount, 0);
    fields::SetU32(c, kMmc1ShiftValue, 0);
    return true;
}

void Mmc1ResetRegisters(Console& c) {
    // lastRegister is left as it is: the first write after a reset compares against it too.
    fields::SetU32(c, kMmc1Control, 0x1F);
    fields::SetU32(c, kMmc1Chr0, 0);
    fields::SetU32(c, kMmc1Chr1, 0);
    fields::SetU32(c, kMmc1Prg, 0);
    fields::SetU32(c, kMmc1ShiftCount, 0);
    fields::SetU32(c, kMmc1ShiftValue, 0);
}

void Mmc1PowerUp(Console& c) {
    Mmc1ResetRegisters(c);
    if (c.cart.chr) {
        MapChr8k(c, 0);
    } else {
        MapChrRam(c);
    }
    MapPrg16k(c, 4, 0);
    MapPrg16k(c, 6, LastPrg16k(c));
    // SOROM and SXROM carry 16 or 32 KB of work RAM, as a NES 2.0 header says; it keeps its
    // contents across resets.
    CartridgeImage& cart = c.cart;
    const uint32_t ram = cart.nes2 ? cart.prgRamSize : 0;
    cart.boardRamKind = ram > 2 * k8k ? kBoardRam32k : ram > k8k ? kBoardRam16k : 0;
    const size_t ramSize = cart.boardRamKind == kBoardRam32k   ? 4 * k8k
                           : cart.boardRamKind == kBoardRam16k ? 2 * k8k
                                                               : 0;
    if (cart.boardRam.size() != ramSize) cart.boardRam.assign(ramSize, 0);
    MapWorkRam(c);
    c.board.stateFixup = MapWorkRam;
    InstallWriteHandler(c, 0x6000, 0x7FFF, WriteWorkRam);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteMmc1);
}

}  // namespace quil
