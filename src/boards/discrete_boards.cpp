#include "boards/discrete_boards.h"

#include "boards/board.h"
#include "boards/mapping_helpers.h"
#include "cheats/rom_patches.h"
#include "core/bus.h"
#include "ppu/ppu.h"

// None of these boards models bus conflicts: the value the CPU writes is used as it is. Every PRG
// switch is bracketed for ROM-patch cheats, so a patch always sits in the bank that is mapped.
// A CHR bank write on a cartridge without CHR ROM changes nothing (the CHR RAM stays mapped).

namespace quil {

namespace {

// NROM and CNROM: a second 16 KB bank only when there are exactly two.
void MapNromPrg(Console& c) {
    MapPrg16k(c, 4, 0);
    MapPrg16k(c, 6, c.cart.prgBanks == 2 ? 1 : 0);
}

void WriteUnrom(Console& c, uint16_t, uint8_t v) {
    SwitchPrg16k(c, 4, v);
}

void WriteCnrom(Console& c, uint16_t, uint8_t v) {
    MapChr8k(c, v);
}

void WriteAorom(Console& c, uint16_t, uint8_t v) {
    SwitchPrg32k(c, v);
    SetMirroring(c, (v & 0x10) ? kMirrorSingleUpper : kMirrorSingleLower);
}

void WriteMapper8(Console& c, uint16_t, uint8_t v) {
    SwitchPrg16k(c, 4, v >> 3);
    MapChr8k(c, v & 7);
}

void WriteColorDreams(Console& c, uint16_t, uint8_t v) {
    SwitchPrg32k(c, v & 15);
    MapChr8k(c, v >> 4);
}

// Nina-1 decodes $7FFD-$7FFF and $8000-$FFFF; $7FF0-$7FFC are swallowed by its handler.
void WriteNina1(Console& c, uint16_t a, uint8_t v) {
    if (a == 0x7FFD || a >= 0x8000) {
        SwitchPrg32k(c, v);
    } else if (a == 0x7FFE) {
        MapChr4k(c, 0, v);
    } else if (a == 0x7FFF) {
        MapChr4k(c, 4, v);
    }
}

void WriteGnrom(Console& c, uint16_t, uint8_t v) {
    SwitchPrg32k(c, (v >> 4) & 3);
    MapChr8k(c, v & 3);
    SetMirroring(c, (v & 0x08) ? kMirrorHorizontal : kMirrorVertical);
}

void WriteMapper70(Console& c, uint16_t, uint8_t v) {
    SwitchPrg16k(c, 4, (v >> 4) & 7);
    MapChr8k(c, v & 15);
    SetMirroring(c, (v & 0x80) ? kMirrorSingleLower : kMirrorSingleUpper);
}

// Camerica: mirroring at $9000-$9FFF, PRG at $C000-$FFFF, the rest ignored.
void WriteCamerica(Console& c, uint16_t a, uint8_t v) {
    if (a >= 0xC000) {
        SwitchPrg16k(c, 4, v);
    } else if (a >= 0x9000 && a < 0xA000) {
        SetMirroring(c, (v & 0x10) ? kMirrorVertical : kMirrorHorizontal);
    }
}

void WriteMapper79(Console& c, uint16_t a, uint8_t v) {
    if (!(a & 0x100)) return;
    SwitchPrg32k(c, (v >> 3) & 1);
    MapChr8k(c, v & 7);
}

void WriteMapper113(Console& c, uint16_t, uint8_t v) {
    SwitchPrg32k(c, (v >> 3) & 7);
    MapChr8k(c, v & 7);
}

// The mapper 225 board decodes the address alone; the written value is ignored.
void WriteMapper225(Console& c, uint16_t a, uint8_t) {
    MapChr8k(c, a & 63);
    const uint32_t p = (a >> 6) & 63;
    SwitchPrg(c, [&] {
        if (a & 0x1000) {
            MapPrg16k(c, 4, p);
            MapPrg16k(c, 6, p);
        } else {
            MapPrg32k(c, p >> 1);
        }
    });
    SetMirroring(c, (a & 0x2000) ? kMirrorHorizontal : kMirrorVertical);
}

// Mapper 234: the outer register latches once (until reset), the inner one freely; every write
// remaps from both.
void WriteMapper234(Console& c, uint16_t a, uint8_t v) {
    uint8_t& outer = c.board.registers[kMapper234Outer];
    uint8_t& inner = c.board.registers[kMapper234Inner];
    if (a >= 0xFF80 && a <= 0xFF9F) {
        if (outer == 0) outer = v;
    } else if (a >= 0xFFE8 && a <= 0xFFF7) {
        inner = v;
    }
    SetMirroring(c, (outer & 0x80) ? kMirrorHorizontal : kMirrorVertical);
    uint32_t prg, chr;
    if (outer & 0x40) {
        prg = (inner & 1) | (outer & 14);
        chr = ((inner >> 4) & 7) | ((outer & 14) * 4);
    } else {
        prg = outer & 15;
        chr = ((outer & 15) * 4) | ((inner >> 4) & 3);
    }
    SwitchPrg32k(c, prg);
    MapChr8k(c, chr);
}

// Reads of the register area latch the ROM byte as if it had been written.
uint8_t ReadMapper234(Console& c, uint16_t a) {
    const uint8_t v = ReadBankWindow(c, a);
    if (a >= 0xFF80) WriteMapper234(c, a, v);
    return v;
}

}  // namespace

void NromPowerUp(Console& c) {
    MapNromPrg(c);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteNothing);
}

void UnromPowerUp(Console& c) {
    MapFirstAndLastPrg16k(c);
    MapChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteUnrom);
}

void CnromPowerUp(Console& c) {
    MapNromPrg(c);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteCnrom);
}

void AoromPowerUp(Console& c) {
    MapPrg32k(c, 0);
    MapChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteAorom);
}

void Mapper8PowerUp(Console& c) {
    MapPrg32k(c, 0);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteMapper8);
}

void ColorDreamsPowerUp(Console& c) {
    MapPrg32k(c, 0);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteColorDreams);
}

void Nina1PowerUp(Console& c) {
    MapPrg32k(c, 0);
    MapFirstChrOrChrRam(c);
    // NES 2.0 submapper 1 is the NINA-001 alone (registers at $7FFD-$7FFF only), submapper 2 the
    // BNROM alone (any $8000-$FFFF write); 0 keeps the combined decoding.
    switch (c.cart.submapper) {
        case 1:
            InstallWriteHandler(c, 0x7FFD, 0x7FFF, WriteNina1);
            break;
        case 2:
            InstallWriteHandler(c, 0x8000, 0xFFFF, WriteNina1);
            break;
        default:
            InstallWriteHandler(c, 0x7FF0, 0xFFFF, WriteNina1);
            break;
    }
}

void GnromPowerUp(Console& c) {
    MapPrg32k(c, 0);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteGnrom);
}

void Mapper70PowerUp(Console& c) {
    MapFirstAndLastPrg16k(c);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteMapper70);
    SetMirroring(c, kMirrorSingleLower);
}

void CamericaPowerUp(Console& c) {
    MapFirstAndLastPrg16k(c);
    MapChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteCamerica);
}

void Mapper79PowerUp(Console& c) {
    MapPrg32k(c, 0);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x4100, 0x5FFF, WriteMapper79);
}

void Mapper113PowerUp(Console& c) {
    MapPrg32k(c, 0);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x4100, 0x7FFF, WriteMapper113);
}

void Mapper225PowerUp(Console& c) {
    MapPrg32k(c, 0);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteMapper225);
}

void Mapper234PowerUp(Console& c) {
    MapPrg32k(c, 0);
    MapFirstChrOrChrRam(c);
    c.board.registers[kMapper234Outer] = 0;
    c.board.registers[kMapper234Inner] = 0;
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteMapper234);
    InstallReadHandler(c, 0xF000, 0xFFFF, ReadMapper234);
}

}  // namespace quil
