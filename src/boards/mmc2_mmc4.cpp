#include "boards/mmc2_mmc4.h"

#include "boards/board.h"
#include "cheats/rom_patches.h"
#include "ppu/ppu.h"

// Without CHR ROM both boards keep the CHR RAM mapped: the bank arithmetic maps nothing then, so
// the latches and CHR registers still change but no page ever points outside the image.

namespace quil {

namespace {

constexpr uint8_t kLatchFd = 0xFD;
constexpr uint8_t kLatchFe = 0xFE;

// Shows in half 0 ($0000) or 1 ($1000) the 4 KB bank of the register its latch selects.
void ShowHalf(Console& c, int half) {
    const uint8_t* r = c.board.registers.data();
    const int reg =
        kLatchBoardChr0Fd + half * 2 + (r[kLatchBoardLatch0 + half] == kLatchFd ? 0 : 1);
    MapChr4k(c, half * 4, r[reg]);
}

// The renderer passes tile x 16 + row for tiles $FD-$FF of either table. Both boards flip on
// every row of tiles $FD and $FE ($0FD0, $0FE0, $1FD0, $1FE0 with the row masked off); bit 12
// picks the half. Tile $FF changes nothing.
void FlipLatch(Console& c, uint32_t patternAddress) {
    const uint32_t tile = patternAddress & 0xFF0;
    uint8_t value;
    if (tile == 0xFD0) {
        value = kLatchFd;
    } else if (tile == 0xFE0) {
        value = kLatchFe;
    } else {
        return;
    }
    const int half = (patternAddress >> 12) & 1;
    c.board.registers[kLatchBoardLatch0 + half] = value;
    ShowHalf(c, half);
}

// $B000-$FFFF, the same on both boards: a write to the register its latch selects shows at
// once, a write to the other register is only stored.
void WriteChrOrMirroring(Console& c, uint16_t address, uint8_t v) {
    uint8_t* r = c.board.registers.data();
    switch (address & 0xF000) {
        case 0xB000:
            r[kLatchBoardChr0Fd] = v;
            ShowHalf(c, 0);
            break;
        case 0xC000:
            r[kLatchBoardChr0Fe] = v;
            ShowHalf(c, 0);
            break;
        case 0xD000:
            r[kLatchBoardChr1Fd] = v;
            ShowHalf(c, 1);
            break;
        case 0xE000:
            r[kLatchBoardChr1Fe] = v;
            ShowHalf(c, 1);
            break;
        case 0xF000:
            SetMirroring(c, (v & 1) ? kMirrorHorizontal : kMirrorVertical);
            break;
        default:  // $8000-$9FFF decode nothing
            break;
    }
}

void WriteMmc2(Console& c, uint16_t address, uint8_t v) {
    if ((address & 0xF000) == 0xA000) {
        SwitchPrg(c, [&] { MapPrg8k(c, 4, v); });
    } else {
        WriteChrOrMirroring(c, address, v);
    }
}

void WriteMmc4(Console& c, uint16_t address, uint8_t v) {
    if ((address & 0xF000) == 0xA000) {
        SwitchPrg(c, [&] { MapPrg16k(c, 4, v); });
    } else {
        WriteChrOrMirroring(c, address, v);
    }
}

// Latches at $FE, CHR registers 0, the first 8 KB of CHR shown (the registers take effect with
// the first latch flip or register write), the latch hook and the write handler installed.
void PowerUpLatches(Console& c, WriteHandler write) {
    uint8_t* r = c.board.registers.data();
    r[kLatchBoardLatch0] = kLatchFe;
    r[kLatchBoardLatch1] = kLatchFe;
    r[kLatchBoardChr0Fd] = r[kLatchBoardChr0Fe] = 0;
    r[kLatchBoardChr1Fd] = r[kLatchBoardChr1Fe] = 0;
    if (c.cart.chr) {
        MapChr8k(c, 0);
    } else {
        MapChrRam(c);
    }
    c.ppu.state.chrLatchHook = FlipLatch;
    InstallWriteHandler(c, 0x8000, 0xFFFF, write);
}

}  // namespace

void Mmc2PowerUp(Console& c) {
    // $8000 = bank 0, then the last three 8 KB banks in order.
    const uint32_t lastThree = c.cart.prgBanks * 2 - 3;
    MapPrg8k(c, 4, 0);
    for (int i = 0; i < 3; ++i) MapPrg8k(c, 5 + i, lastThree + i);
    PowerUpLatches(c, WriteMmc2);
}

void Mmc4PowerUp(Console& c) {
    MapPrg16k(c, 4, 0);
    MapPrg16k(c, 6, LastPrg16k(c));
    PowerUpLatches(c, WriteMmc4);
}

}  // namespace quil
