#include "boards/jaleco_ss88006.h"

#include "boards/board.h"
#include "boards/mapping_helpers.h"
#include "boards/register_fields.h"
#include "cheats/rom_patches.h"
#include "cpu/cpu.h"
#include "ppu/ppu.h"

namespace quil {

namespace {

// Writes the low (odd = false) or high nibble of a bank register.
uint8_t SetNibble(uint8_t& reg, bool high, uint8_t v) {
    reg = high ? static_cast<uint8_t>((reg & 0x0F) | ((v & 15) << 4))
               : static_cast<uint8_t>((reg & 0xF0) | (v & 15));
    return reg;
}

// The counted bits: bit 3 of the control selects 4, bit 2 8, bit 1 12, none all 16.
uint32_t CounterMask(uint8_t control) {
    if (control & 8) return 0x000F;
    if (control & 4) return 0x00FF;
    if (control & 2) return 0x0FFF;
    return 0xFFFF;
}

void WriteSs88006(Console& c, uint16_t a, uint8_t v) {
    uint8_t* r = c.board.registers.data();
    const bool high = (a & 1) != 0;
    const uint32_t reg = a & 0xF003;
    if (reg >= 0x8000 && reg <= 0x9001) {
        // $8000/1 $8002/3 $9000/1: the three PRG banks.
        const int n = reg >= 0x9000 ? 2 : (reg >> 1) & 1;
        const uint8_t bank = SetNibble(r[kSs88006Prg + n], high, v);
        SwitchPrg(c, [&] { MapPrg8k(c, 4 + n, bank); });
        return;
    }
    if (reg >= 0xA000 && reg <= 0xD003) {
        const int n = ((reg >> 12) - 0xA) * 2 + ((reg >> 1) & 1);
        MapChr1k(c, n, SetNibble(r[kSs88006Chr + n], high, v));
        return;
    }
    switch (reg) {
        case 0xE000:
        case 0xE001:
        case 0xE002:
        case 0xE003: {
            const int shift = (reg & 3) * 4;
            const uint32_t reload = fields::U32(c, kSs88006Reload) & ~(0xFu << shift);
            fields::SetU32(c, kSs88006Reload, reload | ((v & 0xFu) << shift));
            break;
        }
        case 0xF000:  // acknowledge and reload
            fields::SetU32(c, kSs88006Counter, fields::U32(c, kSs88006Reload) & 0xFFFF);
            break;
        case 0xF001:  // acknowledge and control
            r[kSs88006Control] = v & 15;
            break;
        case 0xF002: {
            static constexpr int kModes[4] = {kMirrorHorizontal, kMirrorVertical,
                                              kMirrorSingleLower, kMirrorSingleUpper};
            SetMirroring(c, kModes[v & 3]);
            break;
        }
        default:  // $9002 RAM protection (the RAM stays open), $F003 speech
            break;
    }
}

// The counted bits run down; passing below 0 interrupts and they wrap, the bits above them stay.
void Ss88006Scanline(Console& c) {
    const uint8_t control = c.board.registers[kSs88006Control];
    if (!(control & 1)) return;
    const uint32_t mask = CounterMask(control);
    const uint32_t counter = fields::U32(c, kSs88006Counter) & 0xFFFF;
    const int32_t low = static_cast<int32_t>(counter & mask) - CpuCyclesPerScanline(c);
    const uint32_t wrapped = static_cast<uint32_t>(low) & mask;
    fields::SetU32(c, kSs88006Counter, (counter & ~mask & 0xFFFF) | wrapped);
    if (low < 0) RaiseIrq(c);
}

}  // namespace

void JalecoSs88006PowerUp(Console& c) {
    MapFirstTwoAndLastTwoPrg8k(c);
    MapFirstChrOrChrRam(c);
    fields::Clear(c, 0, 21);
    c.board.registers[kSs88006Prg + 1] = 1;
    c.board.registers[kSs88006Prg + 2] = static_cast<uint8_t>(LastPrg8k(c) - 1);
    for (int k = 0; k < 8; ++k) c.board.registers[kSs88006Chr + k] = static_cast<uint8_t>(k);
    c.board.scanlineHook = Ss88006Scanline;
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteSs88006);
}

}  // namespace quil
