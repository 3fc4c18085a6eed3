#include "boards/homebrew_boards.h"

#include "boards/board.h"
#include "boards/flash_memory.h"
#include "boards/mapping_helpers.h"
#include "cheats/rom_patches.h"
#include "ppu/ppu.h"

// These boards hold 32 KB of CHR RAM (an iNES 1.0 header cannot say so; it is what the boards
// carry). States keep the first 8 KB of it; the pattern pages are rebuilt from the registers
// after a load.

namespace quil {

namespace {

constexpr uint32_t kChrRam32k = 0x8000;

uint8_t& Reg(Console& c, int offset) {
    return c.board.registers[offset];
}

// ----- Action 53 -----

// Mirroring codes of the mode register: 0/1 one screen, 2 vertical, 3 horizontal.
void MapAction53Mirroring(Console& c) {
    static constexpr int kModes[4] = {kMirrorSingleLower, kMirrorSingleUpper, kMirrorVertical,
                                      kMirrorHorizontal};
    SetMirroring(c, kModes[Reg(c, kAction53Mode) & 3]);
}

// The 16 KB bank for CPU A14 = half: the inner bank supplies the low bits within the game's
// size, the outer bank the rest.
uint32_t Action53Bank(Console& c, uint32_t half) {
    const uint32_t mode = Reg(c, kAction53Mode);
    const uint32_t inner = Reg(c, kAction53Inner);
    const uint32_t outer = uint32_t{Reg(c, kAction53Outer)} << 1;
    const uint32_t sizeMask = (2u << ((mode >> 4) & 3)) - 1;  // 32, 64, 128 or 256 KB
    uint32_t bank;
    switch ((mode >> 2) & 3) {
        case 2:  // $8000 fixed to the first bank of the game, $C000 switched
            bank = half ? inner : 0;
            break;
        case 3:  // $8000 switched, $C000 fixed to the last bank of the game
            bank = half ? 0xFF : inner;
            break;
        default:  // 32 KB switched
            bank = (inner << 1) | half;
            break;
    }
    return (outer & ~sizeMask) | (bank & sizeMask);
}

void MapAction53(Console& c) {
    SwitchPrg(c, [&] {
        MapPrg16k(c, 4, Action53Bank(c, 0));
        MapPrg16k(c, 6, Action53Bank(c, 1));
    });
    MapChrRam8k(c, Reg(c, kAction53Chr) & 3);
    MapAction53Mirroring(c);
}

void WriteAction53Select(Console& c, uint16_t, uint8_t v) {
    Reg(c, kAction53Select) = v & 0x81;
}

void WriteAction53Data(Console& c, uint16_t, uint8_t v) {
    switch (Reg(c, kAction53Select)) {
        case 0x00:
        case 0x01:
            Reg(c, Reg(c, kAction53Select) ? kAction53Inner : kAction53Chr) = v;
            // In the one-screen modes bit 4 of these registers picks the screen.
            if (!(Reg(c, kAction53Mode) & 2)) {
                Reg(c, kAction53Mode) = (Reg(c, kAction53Mode) & ~1) | ((v >> 4) & 1);
            }
            break;
        case 0x80:
            Reg(c, kAction53Mode) = v;
            break;
        default:
            Reg(c, kAction53Outer) = v;
            break;
    }
    MapAction53(c);
}

// ----- UNROM 512 -----

// Header mirroring: horizontal or vertical fixed, one screen switched by bit 7 (four-screen bit
// with horizontal), or four screens.
bool Unrom512SwitchesScreens(const Console& c) {
    return (c.cart.flags & kFlagFourScreen) && !(c.cart.flags & kFlagVertical);
}

void MapUnrom512(Console& c) {
    const uint8_t v = Reg(c, kHomebrewLatch);
    SwitchPrg(c, [&] { MapPrg16k(c, 4, v & 31); });
    if (c.cart.chr) {
        MapChr8k(c, (v >> 5) & 3);
    } else {
        MapChrRam8k(c, (v >> 5) & 3);
    }
    if (Unrom512SwitchesScreens(c)) {
        SetMirroring(c, (v & 0x80) ? kMirrorSingleUpper : kMirrorSingleLower);
    }
}

void WriteUnrom512(Console& c, uint16_t, uint8_t v) {
    Reg(c, kHomebrewLatch) = v;
    MapUnrom512(c);
}

// Flashable boards: $8000-$BFFF reach the flash, addressed through the bank at $8000.
void WriteUnrom512Flash(Console& c, uint16_t a, uint8_t v) {
    const uint32_t bank = Reg(c, kHomebrewLatch) & 31;
    WriteFlash(c, kHomebrewFlashState, (bank << 14) | (a & 0x3FFF), v);
}

// The header's four-screen bit with horizontal mirroring means one switched screen here, not four
// screens: power-up and state loads (which restore four screens for that bit) undo it.
void Unrom512TakeScreens(Console& c) {
    if (Unrom512SwitchesScreens(c)) c.ppu.state.mirroringMode = kMirrorSingleLower;
    MapUnrom512(c);
}

// ----- GTROM -----

// Bits 0-3 the 32 KB PRG bank, bit 4 the 8 KB pattern bank (CHR RAM 0-16 KB), bit 5 the 8 KB
// nametable bank (CHR RAM 16-32 KB, four screens at $2000, their other half at $3000).
void MapGtrom(Console& c) {
    const uint8_t v = Reg(c, kHomebrewLatch);
    SwitchPrg(c, [&] { MapPrg32k(c, v & 15); });
    MapChrRam8k(c, (v >> 4) & 1);
    uint8_t* nametables = c.cart.chrRam.data() + 0x4000 + ((v >> 5) & 1) * 0x2000;
    for (int k = 0; k < 8; ++k) c.ppu.pageTable[8 + k] = nametables + k * 0x400;
    c.ppu.state.mirroringMode = kMirrorBoardPages;
}

void WriteGtromLatch(Console& c, uint16_t, uint8_t v) {
    Reg(c, kHomebrewLatch) = v;
    MapGtrom(c);
}

void WriteGtromFlash(Console& c, uint16_t a, uint8_t v) {
    const uint32_t bank = Reg(c, kHomebrewLatch) & 15;
    WriteFlash(c, kHomebrewFlashState, (bank << 15) | (a & 0x7FFF), v);
}

// The CHR RAM of Action 53 and UNROM 512: what an NES 2.0 header declares, else the 32 KB these
// boards usually carry.
uint32_t HomebrewChrRamSize(const Console& c) {
    return c.cart.nes2 && c.cart.chrRamSize != 0 ? ChrRamSizeFor(c) : kChrRam32k;
}

}  // namespace

void Action53PowerUp(Console& c) {
    EnsureChrRam(c, HomebrewChrRamSize(c));
    // The menu sits in the last 32 KB: the outer bank starts all ones, in 32 KB mode.
    Reg(c, kAction53Select) = 0;
    Reg(c, kAction53Chr) = 0;
    Reg(c, kAction53Inner) = 0;
    Reg(c, kAction53Mode) = 0;
    Reg(c, kAction53Outer) = 0xFF;
    MapAction53(c);
    c.board.stateFixup = MapAction53;
    InstallWriteHandler(c, 0x5000, 0x5FFF, WriteAction53Select);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteAction53Data);
}

void Unrom512PowerUp(Console& c) {
    if (!c.cart.chr) EnsureChrRam(c, HomebrewChrRamSize(c));
    Reg(c, kHomebrewLatch) = 0;
    Reg(c, kHomebrewFlashState) = 0;
    MapPrg16k(c, 6, LastPrg16k(c));
    Unrom512TakeScreens(c);
    c.board.stateFixup = Unrom512TakeScreens;
    // A battery on this board means a flash chip that the game rewrites to save.
    const bool flash = (c.cart.flags & kFlagBattery) != 0;
    c.cart.prgIsSaved = flash;
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteUnrom512);
    if (flash) InstallWriteHandler(c, 0x8000, 0xBFFF, WriteUnrom512Flash);
}

void GtromPowerUp(Console& c) {
    EnsureChrRam(c, kChrRam32k);
    Reg(c, kHomebrewLatch) = 0;
    Reg(c, kHomebrewFlashState) = 0;
    MapGtrom(c);
    c.board.stateFixup = MapGtrom;
    c.cart.prgIsSaved = (c.cart.flags & kFlagBattery) != 0;
    InstallWriteHandler(c, 0x5000, 0x5FFF, WriteGtromLatch);
    InstallWriteHandler(c, 0x7000, 0x7FFF, WriteGtromLatch);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteGtromFlash);
}

}  // namespace quil
