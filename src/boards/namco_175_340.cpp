#include "boards/namco_175_340.h"

#include "boards/board.h"
#include "boards/mapping_helpers.h"
#include "ppu/ppu.h"

namespace quil {

namespace {

// $8000-$BFFF: one 1 KB CHR register per 2 KB of addresses; $E000, $E800, $F000: 8 KB PRG banks
// at $8000, $A000 and $C000; $E000-$FFFF is the last bank.
void WriteNamco175340(Console& c, uint16_t a, uint8_t v) {
    if (a < 0xC000) {
        MapChr1k(c, (a - 0x8000) >> 11, v);
        return;
    }
    switch (a & 0xF800) {
        case 0xE000:
            SwitchPrg8k(c, 4, v & 63);
            if (IsNamco340(c)) {
                static constexpr int kModes[4] = {kMirrorSingleLower, kMirrorVertical,
                                                  kMirrorHorizontal, kMirrorSingleUpper};
                SetMirroring(c, kModes[v >> 6]);
            }
            break;
        case 0xE800:
            SwitchPrg8k(c, 5, v & 63);
            break;
        case 0xF000:
            SwitchPrg8k(c, 6, v & 63);
            break;
        default:  // $C000: the 175's RAM enable; the save RAM stays open
            break;
    }
}

}  // namespace

bool IsNamco340(const Console& c) {
    return c.cart.submapper == 2;
}

void Namco175340PowerUp(Console& c) {
    MapFirstTwoAndLastTwoPrg8k(c);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteNamco175340);
}

}  // namespace quil
