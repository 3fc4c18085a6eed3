#include "boards/konami_misc.h"

#include "boards/board.h"
#include "boards/mapping_helpers.h"
#include "boards/register_fields.h"
#include "boards/vrc_irq.h"
#include "cheats/rom_patches.h"
#include "ppu/ppu.h"
#include "sound/expansion_sound.h"

namespace quil {

namespace {

// Mapper 75: each 4 KB half takes four bits from its own register and a fifth from $9000.
void RecomputeMapper75Chr(Console& c) {
    const uint8_t* r = c.board.registers.data();
    const uint32_t control = r[kMapper75Control];
    MapChr4k(c, 0, ((control >> 1) & 1) * 16 + (r[kMapper75Chr0Low] & 15u));
    MapChr4k(c, 4, ((control >> 2) & 1) * 16 + (r[kMapper75Chr1Low] & 15u));
}

void WriteMapper75(Console& c, uint16_t a, uint8_t v) {
    uint8_t* r = c.board.registers.data();
    switch (a & 0xF000) {
        case 0x8000:
        case 0xA000:
        case 0xC000: {
            const int window = 4 + ((a - 0x8000) >> 13);
            SwitchPrg(c, [&] { MapPrg8k(c, window, v); });
            break;
        }
        case 0x9000:
            r[kMapper75Control] = v;
            RecomputeMapper75Chr(c);
            SetMirroring(c, (v & 1) ? kMirrorHorizontal : kMirrorVertical);
            break;
        case 0xE000:
            r[kMapper75Chr0Low] = v;
            RecomputeMapper75Chr(c);
            break;
        case 0xF000:
            r[kMapper75Chr1Low] = v;
            RecomputeMapper75Chr(c);
            break;
        default:
            break;  // $B000 and $D000 do nothing
    }
}

// Mapper 85 pattern page: a CHR ROM bank, or a 1 KB block of the CHR RAM.
void MapMapper85Chr(Console& c, int page, uint8_t v) {
    if (c.cart.chr) {
        MapChr1k(c, page, v);
    } else {
        MapChrRamPage(c, page, v);
    }
}

void WriteMapper85(Console& c, uint16_t a, uint8_t v) {
    switch (a) {
        case 0x8000:
            SwitchPrg(c, [&] { MapPrg8k(c, 4, v); });
            return;
        case 0x8008:
        case 0x8010:
            SwitchPrg(c, [&] { MapPrg8k(c, 5, v); });
            return;
        case 0x9000:
            SwitchPrg(c, [&] { MapPrg8k(c, 6, v); });
            return;
        case 0x9010:
            c.board.registers[kMapper85SoundAddress] = v;
            WriteVrc7Address(c.apu, v);
            return;
        case 0x9030: {
            WriteVrc7Data(c.apu, v);
            const uint8_t reg = c.board.registers[kMapper85SoundAddress] & 0x3F;
            c.board.registers[kMapper85SoundRegisters + reg] = v;
            return;
        }
        case 0xE000:
            SetMirroringFromCode(c, v);
            return;
        case 0xE008:
        case 0xE010:
            fields::SetU32(c, kMapper85IrqBase + kVrcIrqLatch, v);
            return;
        case 0xF000:
            WriteVrcIrqControl(c, kMapper85IrqBase, v);
            return;
        case 0xF008:
        case 0xF010:
            AcknowledgeVrcIrq(c, kMapper85IrqBase);
            return;
        default:
            break;
    }
    // Pattern pages: $A000 page 0, $A008/$A010 page 1, ... $D008/$D010 page 7.
    if (a < 0xA000 || a > 0xDFFF) return;
    const uint32_t low = a & 0x0FFF;
    if (low != 0 && low != 0x008 && low != 0x010) return;
    const int page = ((a >> 12) - 0xA) * 2 + (low != 0 ? 1 : 0);
    MapMapper85Chr(c, page, v);
}

void Mapper85Scanline(Console& c) {
    ClockVrcIrq(c, kMapper85IrqBase);
}

// After a state load the VRC7's registers come back from the block; notes that were held start
// again.
void Mapper85StateFixup(Console& c) {
    c.apu.vrc7 = Vrc7Sound{};
    for (int reg = 0; reg < 0x40; ++reg) {
        WriteVrc7Address(c.apu, static_cast<uint8_t>(reg));
        WriteVrc7Data(c.apu, c.board.registers[kMapper85SoundRegisters + reg]);
    }
    WriteVrc7Address(c.apu, c.board.registers[kMapper85SoundAddress]);
}

}  // namespace

void Mapper75PowerUp(Console& c) {
    MapPrg8k(c, 4, 0);
    MapPrg8k(c, 5, 1);
    MapPrg8k(c, 6, 2);
    MapPrg8k(c, 7, LastPrg8k(c));
    MapFirstChrOrChrRam(c);
    fields::Clear(c, 0, 3);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteMapper75);
}

void Mapper85PowerUp(Console& c) {
    MapLastPrg32k(c);
    MapFirstChrOrChrRam(c);
    fields::Clear(c, 0, kMapper85SoundRegisters + 0x40);
    c.apu.vrc7 = Vrc7Sound{};
    c.board.scanlineHook = Mapper85Scanline;
    c.board.stateFixup = Mapper85StateFixup;
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteMapper85);
}

}  // namespace quil
