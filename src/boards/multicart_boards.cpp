#include "boards/multicart_boards.h"

#include "boards/board.h"
#include "boards/mapping_helpers.h"
#include "cheats/rom_patches.h"
#include "ppu/ppu.h"

namespace quil {

namespace {

// ----- Action 52: the address carries almost everything -----

// A11-A12 pick one of the PRG chips of 512 KB; the cartridge has three, the third answering
// to chip number 3 (number 2 selects nothing that exists and is taken as the third too).
void WriteAction52(Console& c, uint16_t a, uint8_t v) {
    const uint32_t chip = (a >> 11) & 3;
    const uint32_t base = (chip == 3 ? 2 : chip) * 32;  // in 16 KB banks
    const uint32_t page = base + ((a >> 6) & 31);
    SwitchPrg(c, [&] {
        if (a & 0x20) {  // 16 KB mode: the page at both halves
            MapPrg16k(c, 4, page);
            MapPrg16k(c, 6, page);
        } else {
            MapPrg16k(c, 4, page & ~1u);
            MapPrg16k(c, 6, page | 1);
        }
    });
    MapChr8k(c, ((a & 15) << 2) | (v & 3));
    SetMirroring(c, (a & 0x2000) ? kMirrorHorizontal : kMirrorVertical);
}

// ----- Camerica Quattro -----

void MapQuattro(Console& c) {
    const uint32_t block = (c.board.registers[kQuattroOuter] & 3) * 4;
    SwitchPrg(c, [&] {
        MapPrg16k(c, 4, block | (c.board.registers[kQuattroInner] & 3));
        MapPrg16k(c, 6, block | 3);
    });
}

void WriteQuattro(Console& c, uint16_t a, uint8_t v) {
    if (a < 0xC000) {
        c.board.registers[kQuattroOuter] = (v >> 3) & 3;
    } else {
        c.board.registers[kQuattroInner] = v & 3;
    }
    MapQuattro(c);
}

}  // namespace

void Action52PowerUp(Console& c) {
    MapPrg32k(c, 0);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteAction52);
}

void QuattroPowerUp(Console& c) {
    c.board.registers[kQuattroOuter] = 0;
    c.board.registers[kQuattroInner] = 0;
    MapQuattro(c);
    MapChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteQuattro);
}

}  // namespace quil
