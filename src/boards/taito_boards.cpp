#include "boards/taito_boards.h"

#include "boards/board.h"
#include "boards/mapping_helpers.h"
#include "boards/register_fields.h"
#include "cpu/cpu.h"
#include "ppu/ppu.h"

namespace quil {

namespace {

uint8_t& Reg(Console& c, int offset) {
    return c.board.registers[offset];
}

// ----- TC0190 and TC0690: registers decoded with mask $E003 -----

// The two 2 KB CHR registers count in 2 KB units, all eight bits.
void WriteTc0190Common(Console& c, uint16_t a, uint8_t v) {
    switch (a & 0xE003) {
        case 0x8000:
            SwitchPrg8k(c, 4, v & 63);
            break;
        case 0x8001:
            SwitchPrg8k(c, 5, v & 63);
            break;
        case 0x8002:
            MapChr2k(c, 0, v);
            break;
        case 0x8003:
            MapChr2k(c, 2, v);
            break;
        case 0xA000:
        case 0xA001:
        case 0xA002:
        case 0xA003:
            MapChr1k(c, 4 + (a & 3), v);
            break;
        default:
            break;
    }
}

// TC0190: mirroring in bit 6 of the $8000 register.
void WriteTc0190(Console& c, uint16_t a, uint8_t v) {
    WriteTc0190Common(c, a, v);
    if ((a & 0xE003) == 0x8000) SetMirroring(c, (v & 0x40) ? kMirrorHorizontal : kMirrorVertical);
}

// TC0690: mirroring at $E000, the counter at $C000-$C003.
void WriteTc0690(Console& c, uint16_t a, uint8_t v) {
    switch (a & 0xE003) {
        case 0xC000:
            Reg(c, kTc0690Latch) = static_cast<uint8_t>(v ^ 0xFF);
            break;
        case 0xC001:
            Reg(c, kTc0690Counter) = 0;
            Reg(c, kTc0690Reload) = 1;
            break;
        case 0xC002:
            Reg(c, kTc0690Enabled) = 1;
            break;
        case 0xC003:
            Reg(c, kTc0690Enabled) = 0;
            break;
        case 0xE000:
            SetMirroring(c, (v & 0x40) ? kMirrorHorizontal : kMirrorVertical);
            break;
        default:
            WriteTc0190Common(c, a, v);
            break;
    }
}

// Counts rendered lines as the MMC3 does: at 0 (or after a reload request) it loads the latch,
// else it counts down; reaching 0 with the counter enabled interrupts.
void Tc0690Scanline(Console& c) {
    const PpuState& ppu = c.ppu.state;
    const uint32_t preRender = c.cart.region == 1 ? 311 : 261;
    if (!(ppu.mask & 0x18) || (ppu.scanline >= 240 && ppu.scanline != preRender)) return;
    uint8_t& counter = Reg(c, kTc0690Counter);
    if (counter == 0 || Reg(c, kTc0690Reload)) {
        counter = Reg(c, kTc0690Latch);
        Reg(c, kTc0690Reload) = 0;
    } else {
        --counter;
    }
    if (counter == 0 && Reg(c, kTc0690Enabled)) RaiseIrq(c);
}

// ----- X1-005 and mapper 207 -----

bool Is207(const Console& c) {
    return c.cart.mapper() == 207;
}

// Mapper 207 wires bit 7 of the two 2 KB CHR registers to the nametables: the first picks the
// console page for $2000/$2400, the second for $2800/$2C00.
void MapMapper207Nametables(Console& c) {
    if (c.ppu.state.mirroringMode == kMirrorFourScreen) return;
    uint8_t* ram = c.ppu.state.nametableRam.data();
    uint8_t* top = ram + ((Reg(c, kX1005Chr0) >> 7) * 0x400);
    uint8_t* bottom = ram + ((Reg(c, kX1005Chr1) >> 7) * 0x400);
    uint8_t* pages[4] = {top, top, bottom, bottom};
    for (int k = 0; k < 8; ++k) c.ppu.pageTable[8 + k] = pages[k & 3];
    c.ppu.state.mirroringMode = kMirrorBoardPages;
}

void WriteX1005(Console& c, uint16_t a, uint8_t v) {
    switch (a) {
        case 0x7EF0:
        case 0x7EF1:
            Reg(c, a == 0x7EF0 ? kX1005Chr0 : kX1005Chr1) = v;
            MapChr2k(c, (a & 1) * 2, (Is207(c) ? v & 0x7F : v) >> 1);
            if (Is207(c)) MapMapper207Nametables(c);
            break;
        case 0x7EF2:
        case 0x7EF3:
        case 0x7EF4:
        case 0x7EF5:
            MapChr1k(c, 4 + (a - 0x7EF2), v);
            break;
        case 0x7EF6:
        case 0x7EF7:
            if (!Is207(c)) SetMirroring(c, (v & 1) ? kMirrorVertical : kMirrorHorizontal);
            break;
        case 0x7EF8:
        case 0x7EF9:
            Reg(c, kX1005RamEnable) = v;
            break;
        case 0x7EFA:
        case 0x7EFB:
            SwitchPrg8k(c, 4, v);
            break;
        case 0x7EFC:
        case 0x7EFD:
            SwitchPrg8k(c, 5, v);
            break;
        case 0x7EFE:
        case 0x7EFF:
            SwitchPrg8k(c, 6, v);
            break;
        default:
            break;
    }
}

// The chip's 128 bytes of battery RAM appear twice in $7F00-$7FFF; they are kept at those
// offsets of the save RAM, and only while the enable register holds $A3.
void WriteX1005Ram(Console& c, uint16_t a, uint8_t v) {
    if (Reg(c, kX1005RamEnable) != 0xA3) return;
    c.cart.saveRam[0x1F00 + (a & 0x7F)] = v;
    c.cart.saveRam[0x1F80 + (a & 0x7F)] = v;
}

void X1005StateFixup(Console& c) {
    if (Is207(c)) MapMapper207Nametables(c);
}

// ----- X1-017 -----

// Bit 1 of the control register swaps the two 2 KB banks and the four 1 KB banks between the
// pattern tables.
void MapX1017Chr(Console& c) {
    const int low = (Reg(c, kX1017Control) & 2) ? 4 : 0;
    MapChr2k(c, low, Reg(c, kX1017Chr) >> 1);
    MapChr2k(c, low + 2, Reg(c, kX1017Chr + 1) >> 1);
    for (int k = 0; k < 4; ++k) MapChr1k(c, (4 - low) + k, Reg(c, kX1017Chr + 2 + k));
}

void WriteX1017(Console& c, uint16_t a, uint8_t v) {
    if (a >= 0x7EF0 && a <= 0x7EF5) {
        Reg(c, kX1017Chr + (a - 0x7EF0)) = v;
        MapX1017Chr(c);
    } else if (a == 0x7EF6) {
        Reg(c, kX1017Control) = v;
        SetMirroring(c, (v & 1) ? kMirrorVertical : kMirrorHorizontal);
        MapX1017Chr(c);
    } else if (a >= 0x7EFA && a <= 0x7EFC) {
        SwitchPrg8k(c, 4 + (a - 0x7EFA), v >> 2);
    }
    // $7EF7-$7EF9 guard the 5 KB of RAM at $6000-$73FF, which is left writable.
}

}  // namespace

void TaitoTc0190PowerUp(Console& c) {
    MapFirstTwoAndLastTwoPrg8k(c);
    MapFirstChrOrChrRam(c);
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteTc0190);
}

void TaitoTc0690PowerUp(Console& c) {
    MapFirstTwoAndLastTwoPrg8k(c);
    MapFirstChrOrChrRam(c);
    fields::Clear(c, 0, 4);
    c.board.scanlineHook = Tc0690Scanline;
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteTc0690);
}

void TaitoX1005PowerUp(Console& c) {
    MapFirstTwoAndLastTwoPrg8k(c);
    MapFirstChrOrChrRam(c);
    fields::Clear(c, 0, 3);
    if (Is207(c)) MapMapper207Nametables(c);
    c.board.stateFixup = X1005StateFixup;
    InstallWriteHandler(c, 0x7EF0, 0x7EFF, WriteX1005);
    InstallWriteHandler(c, 0x7F00, 0x7FFF, WriteX1005Ram);
}

void Mapper207PowerUp(Console& c) {
    TaitoX1005PowerUp(c);
}

void TaitoX1017PowerUp(Console& c) {
    MapFirstTwoAndLastTwoPrg8k(c);
    MapFirstChrOrChrRam(c);
    fields::Clear(c, 0, 7);
    for (int k = 0; k < 6; ++k) Reg(c, kX1017Chr + k) = static_cast<uint8_t>(k < 2 ? k * 2 : k + 2);
    MapX1017Chr(c);
    InstallWriteHandler(c, 0x7EF0, 0x7EFF, WriteX1017);
}

}  // namespace quil
