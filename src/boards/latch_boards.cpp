#include "boards/latch_boards.h"

#include <array>

#include "boards/board.h"
#include "boards/mapping_helpers.h"
#include "ppu/ppu.h"

// As on the other discrete boards, bus conflicts are not modelled and every PRG switch is
// bracketed for ROM-patch cheats.

namespace quil {

namespace {

uint8_t& Latch(Console& c) {
    return c.board.registers[kLatchValue];
}

// 32 KB of PRG, or one 16 KB bank shown twice.
void MapFixedPrg(Console& c) {
    MapPrg16k(c, 4, 0);
    MapPrg16k(c, 6, c.cart.prgBanks >= 2 ? 1 : 0);
}

// ----- CPROM: 4 KB at $0000 fixed to the first 4 KB of its 16 KB CHR RAM, $1000 switched -----

void MapCprom(Console& c) {
    for (int k = 0; k < 4; ++k) {
        MapChrRamPage(c, k, k);
        MapChrRamPage(c, 4 + k, (Latch(c) & 3) * 4 + k);
    }
}

void WriteCprom(Console& c, uint16_t, uint8_t v) {
    Latch(c) = v;
    MapCprom(c);
}

// ----- Jaleco JF-17 (72) and JF-19 (92): bit 7 loads the PRG bank, bit 6 the CHR bank -----

void WriteJf17(Console& c, uint16_t, uint8_t v) {
    if (v & 0x80) SwitchPrg16k(c, 4, v & 15);
    if (v & 0x40) MapChr8k(c, v & 15);
}

void WriteJf19(Console& c, uint16_t, uint8_t v) {
    if (v & 0x80) SwitchPrg16k(c, 6, v & 15);
    if (v & 0x40) MapChr8k(c, v & 15);
}

// ----- Irem 77: 2 KB CHR ROM at $0000, CHR RAM at $0800-$1FFF -----

void MapIrem77(Console& c) {
    MapChr2k(c, 0, Latch(c) >> 4);
    for (int k = 2; k < 8; ++k) MapChrRamPage(c, k, k);
    if (!c.cart.chr) {
        MapChrRamPage(c, 0, 0);
        MapChrRamPage(c, 1, 1);
    }
}

void WriteIrem77(Console& c, uint16_t, uint8_t v) {
    Latch(c) = v;
    SwitchPrg32k(c, v & 15);
    MapIrem77(c);
}

// ----- Mapper 78 -----

void SetMapper78Mirroring(Console& c) {
    const bool bit = (Latch(c) & 0x08) != 0;
    if (Mapper78IsHolyDiver(c)) {
        SetMirroring(c, bit ? kMirrorVertical : kMirrorHorizontal);
    } else {
        SetMirroring(c, bit ? kMirrorSingleUpper : kMirrorSingleLower);
    }
}

void WriteMapper78(Console& c, uint16_t, uint8_t v) {
    Latch(c) = v;
    SwitchPrg16k(c, 4, v & 7);
    MapChr8k(c, v >> 4);
    SetMapper78Mirroring(c);
}

// A state load makes a header four-screen cartridge four-screen again; Holy Diver's header bit
// only names the wiring.
void Mapper78StateFixup(Console& c) {
    if (Mapper78IsHolyDiver(c) && (c.cart.flags & kFlagFourScreen)) {
        c.ppu.state.mirroringMode = kMirrorHorizontal;
        SetMapper78Mirroring(c);
    }
}

// ----- Latches at $6000-$7FFF -----

void WriteJf13(Console& c, uint16_t, uint8_t v) {
    SwitchPrg32k(c, (v >> 4) & 3);
    MapChr8k(c, ((v >> 4) & 4) | (v & 3));
}

// The two bits arrive swapped on this board.
void WriteMapper87(Console& c, uint16_t, uint8_t v) {
    MapChr8k(c, ((v & 1) << 1) | ((v >> 1) & 1));
}

void WriteJf11(Console& c, uint16_t, uint8_t v) {
    SwitchPrg32k(c, (v >> 4) & 3);
    MapChr8k(c, v & 15);
}

// The top bit of the $1000 bank is wired high: that half always shows banks 4-7.
void WriteSunsoft1(Console& c, uint16_t, uint8_t v) {
    MapChr4k(c, 0, v & 7);
    MapChr4k(c, 4, ((v >> 4) & 7) | 4);
}

// ----- UNROM-like boards -----

// Sunsoft-2 on mapper 89: PRG bits 4-6, CHR bits 0-2 and 7, one screen from bit 3.
void WriteSunsoft2M(Console& c, uint16_t, uint8_t v) {
    SwitchPrg16k(c, 4, (v >> 4) & 7);
    MapChr8k(c, ((v >> 4) & 8) | (v & 7));
    SetMirroring(c, (v & 0x08) ? kMirrorSingleUpper : kMirrorSingleLower);
}

void WriteSunsoft2(Console& c, uint16_t, uint8_t v) {
    SwitchPrg16k(c, 4, (v >> 4) & 7);
}

void WriteUn1rom(Console& c, uint16_t, uint8_t v) {
    SwitchPrg16k(c, 4, (v >> 2) & 7);
}

// Irem TAM-S1: $8000 fixed to the last bank, $C000 switched; mirroring from bits 6-7.
void WriteIremTamS1(Console& c, uint16_t, uint8_t v) {
    static constexpr int kModes[4] = {kMirrorSingleLower, kMirrorHorizontal, kMirrorVertical,
                                      kMirrorSingleUpper};
    SwitchPrg16k(c, 6, v & 31);
    SetMirroring(c, kModes[v >> 6]);
}

void WriteMapper180(Console& c, uint16_t, uint8_t v) {
    SwitchPrg16k(c, 6, v & 7);
}

// ----- Mapper 185: CNROM whose latch either enables the CHR ROM or cuts it off -----

// What the picture unit reads from a cut-off CHR ROM: all bits high.
struct OpenBusPage {
    std::array<uint8_t, 0x400> raw;
    std::array<uint8_t, 0x1000> pixels;
};

OpenBusPage& OpenBus() {
    static OpenBusPage page = [] {
        OpenBusPage p;
        p.raw.fill(0xFF);
        p.pixels.fill(3);
        return p;
    }();
    return page;
}

bool Mapper185Enables(const Console& c, uint8_t v) {
    // Submappers 4-7 name the one value of the low two bits that enables the CHR ROM; without
    // one, every game writes 0 or $13 to cut it off and something else to enable it.
    if (c.cart.submapper >= 4) return (v & 3) == (c.cart.submapper & 3);
    return (v & 0x0F) != 0 && v != 0x13;
}

void WriteMapper185(Console& c, uint16_t, uint8_t v) {
    if (!c.cart.chr) return;
    if (Mapper185Enables(c, v)) {
        MapChr8k(c, 0);
        return;
    }
    OpenBusPage& page = OpenBus();
    for (int k = 0; k < 8; ++k) MapChrPage(c, k, page.raw.data(), page.pixels.data());
}

}  // namespace

bool Mapper78IsHolyDiver(const Console& c) {
    if (c.cart.submapper != 0) return c.cart.submapper == 3;
    return (c.cart.flags & kFlagFourScreen) != 0;
}

void CpromPowerUp(Console& c) {
    MapPrg32k(c, 0);
    EnsureChrRam(c, 0x4000);
    Latch(c) = 0;
    MapCprom(c);
    c.board.stateFixup = MapCprom;
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteCprom);
}

void JalecoJf17PowerUp(Console& c) {
    MapFirstAndLastPrg16k(c);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteJf17);
}

void Irem77PowerUp(Console& c) {
    MapPrg32k(c, 0);
    EnsureChrRam(c, 0x2000);
    Latch(c) = 0;
    MapIrem77(c);
    // The board carries the RAM for the two extra nametables.
    SetMirroring(c, kMirrorFourScreen);
    c.board.stateFixup = MapIrem77;
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteIrem77);
}

void Mapper78PowerUp(Console& c) {
    MapFirstAndLastPrg16k(c);
    MapFirstChrOrChrRam(c);
    Latch(c) = 0;
    if (Mapper78IsHolyDiver(c) && c.ppu.state.mirroringMode == kMirrorFourScreen) {
        c.ppu.state.mirroringMode = kMirrorHorizontal;
        SetMirroring(c, kMirrorHorizontal);
    }
    c.board.stateFixup = Mapper78StateFixup;
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteMapper78);
}

void JalecoJf13PowerUp(Console& c) {
    MapPrg32k(c, 0);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x6000, 0x6FFF, WriteJf13);
}

void Mapper87PowerUp(Console& c) {
    MapFixedPrg(c);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x6000, 0x7FFF, WriteMapper87);
}

void Sunsoft2MPowerUp(Console& c) {
    MapFirstAndLastPrg16k(c);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteSunsoft2M);
}

// The switched half starts at the last bank, which holds the vectors.
void JalecoJf19PowerUp(Console& c) {
    MapFirstAndLastPrg16k(c);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteJf19);
}

void Sunsoft2PowerUp(Console& c) {
    MapFirstAndLastPrg16k(c);
    MapChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteSunsoft2);
}

void Un1romPowerUp(Console& c) {
    MapFirstAndLastPrg16k(c);
    MapChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteUn1rom);
}

void IremTamS1PowerUp(Console& c) {
    MapPrg16k(c, 4, LastPrg16k(c));
    MapPrg16k(c, 6, 0);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xBFFF, WriteIremTamS1);
}

void JalecoJf11PowerUp(Console& c) {
    MapPrg32k(c, 0);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x6000, 0x7FFF, WriteJf11);
}

void Mapper180PowerUp(Console& c) {
    MapFirstAndLastPrg16k(c);
    MapChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteMapper180);
}

void Sunsoft1PowerUp(Console& c) {
    MapFixedPrg(c);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x6000, 0x7FFF, WriteSunsoft1);
}

void Mapper185PowerUp(Console& c) {
    MapFixedPrg(c);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteMapper185);
}

}  // namespace quil
