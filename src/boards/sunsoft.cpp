#include "boards/sunsoft.h"

#include "boards/board.h"
#include "boards/mapping_helpers.h"
#include "boards/register_fields.h"
#include "cheats/rom_patches.h"
#include "cpu/cpu.h"
#include "ppu/ppu.h"
#include "sound/expansion_sound.h"

namespace quil {

namespace {

constexpr uint32_t k1k = 0x400;

// ----- Sunsoft 4 -----

// Nametable page x of CHR ROM is 1 KB bank x + 128, wrapped by the real bank count so it stays
// inside the image.
uint8_t* ChrRomNametable(Console& c, uint32_t x) {
    const uint32_t count = c.cart.chrSize / k1k;
    return c.cart.chr + ((x + 128) % count) * k1k;
}

void RecomputeSunsoft4Nametables(Console& c) {
    const uint32_t control = fields::U32(c, kSunsoft4Control);
    const bool fromRom = (control & 0x10) && c.cart.chr && c.cart.chrSize >= k1k;
    if (!fromRom) {
        SetMirroringFromCode(c, control);
        return;
    }
    // A four-screen cartridge keeps its own nametables whatever the board is told.
    if (c.ppu.state.mirroringMode == kMirrorFourScreen) return;
    uint8_t* n0 = ChrRomNametable(c, fields::U32(c, kSunsoft4NtReg0));
    uint8_t* n1 = ChrRomNametable(c, fields::U32(c, kSunsoft4NtReg1));
    uint8_t* pages[4];
    switch (control & 3) {
        case 0:
            pages[0] = n0, pages[1] = n1, pages[2] = n0, pages[3] = n1;
            break;
        case 1:
            pages[0] = n0, pages[1] = n0, pages[2] = n1, pages[3] = n1;
            break;
        case 2:
            pages[0] = pages[1] = pages[2] = pages[3] = n0;
            break;
        default:
            pages[0] = pages[1] = pages[2] = pages[3] = n1;
            break;
    }
    // Only $2000-$2FFF; $3000-$3EFF keep the pages they had.
    for (int i = 0; i < 4; ++i) c.ppu.pageTable[8 + i] = pages[i];
}

void WriteSunsoft4(Console& c, uint16_t a, uint8_t v) {
    if (a <= 0xB000) {
        MapChr2k(c, ((a >> 12) & 7) * 2, v);
        return;
    }
    switch (a) {
        case 0xC000:
            fields::SetU32(c, kSunsoft4NtReg0, v);
            RecomputeSunsoft4Nametables(c);
            break;
        case 0xD000:
            fields::SetU32(c, kSunsoft4NtReg1, v);
            RecomputeSunsoft4Nametables(c);
            break;
        case 0xE000:
            fields::SetU32(c, kSunsoft4Control, v);
            RecomputeSunsoft4Nametables(c);
            break;
        case 0xF000:
            SwitchPrg(c, [&] { MapPrg16k(c, 4, v); });
            break;
        default:
            break;
    }
}

// After a state load: nametables from CHR ROM come back from the registers, nametable RAM from
// the restored mirroring mode.
void Sunsoft4StateFixup(Console& c) {
    c.bankTable[3] = c.cart.saveRam.data();
    if (fields::U32(c, kSunsoft4Control) & 0x10) {
        RecomputeSunsoft4Nametables(c);
    } else {
        SetMirroring(c, c.ppu.state.mirroringMode);
    }
}

// ----- FME-7 -----

void MapFme7At6000(Console& c) {
    if (c.board.registers[kFme7RomAt6000]) {
        MapPrg8k(c, 3, c.board.registers[kFme7BankAt6000]);
    } else {
        c.bankTable[3] = c.cart.saveRam.data();
    }
}

void WriteFme7Parameter(Console& c, uint8_t v) {
    const int command = c.board.registers[kFme7Command] & 15;
    switch (command) {
        case 8:
            if (!(v & 0x40)) {
                c.board.registers[kFme7RomAt6000] = 1;
                c.board.registers[kFme7BankAt6000] = v;
                MapFme7At6000(c);
            } else if (v & 0x80) {
                c.board.registers[kFme7RomAt6000] = 0;
                MapFme7At6000(c);
            }
            // bit 6 set with bit 7 clear leaves $6000 as it is
            break;
        case 9:
        case 10:
        case 11:
            SwitchPrg(c, [&] { MapPrg8k(c, 4 + command - 9, v); });
            break;
        case 12:
            SetMirroringFromCode(c, v);
            break;
        case 13:
            fields::SetU32(c, kFme7IrqControl, v);
            break;
        case 14: {
            const uint32_t counter = fields::U32(c, kFme7IrqCounter);
            fields::SetU32(c, kFme7IrqCounter, (counter & 0xFF00) | v);
            break;
        }
        case 15: {
            const uint32_t counter = fields::U32(c, kFme7IrqCounter);
            fields::SetU32(c, kFme7IrqCounter, (uint32_t{v} << 8) | (counter & 0xFF));
            break;
        }
        default:  // 0-7: pattern pages
            MapChr1k(c, command, v);
            break;
    }
}

void WriteFme7(Console& c, uint16_t a, uint8_t v) {
    if (a == 0x8000) {
        c.board.registers[kFme7Command] = v & 15;
    } else if (a == 0xA000) {
        WriteFme7Parameter(c, v);
    } else if (a >= 0xC000 && a < 0xE000) {
        // The 5B's sound registers (boards without the chip ignore these writes).
        c.board.registers[kFme7SoundAddress] = v;
        Write5bAddress(c.apu, v);
    } else if (a >= 0xE000) {
        Write5bData(c.apu, v);
        const uint8_t reg = c.board.registers[kFme7SoundAddress];
        if (reg < 16) c.board.registers[kFme7SoundRegisters + reg] = v;
    }
}

// After a state load the 5B's registers come back from the block; its generators restart.
void Load5bSound(Console& c) {
    Sunsoft5bSound& s = c.apu.sunsoft5b;
    s = Sunsoft5bSound{};
    for (int reg = 0; reg < 16; ++reg) s.regs[reg] = c.board.registers[kFme7SoundRegisters + reg];
    s.address = c.board.registers[kFme7SoundAddress];
    s.envelopeAttack = (s.regs[13] >> 2) & 1;
}

// The counter runs on CPU cycles; it is advanced by one scanline's worth at a time, so the
// interrupt comes at the start of the line in which it runs out, once per enabling.
void Fme7Scanline(Console& c) {
    if (fields::U32(c, kFme7IrqControl) == 0) return;
    const int32_t counter = fields::I32(c, kFme7IrqCounter) - CpuCyclesPerScanline(c);
    fields::SetI32(c, kFme7IrqCounter, counter);
    if (counter > 0) return;
    fields::SetU32(c, kFme7IrqControl, 0);
    fields::SetI32(c, kFme7IrqCounter, 65535);
    RaiseIrq(c);
}

void Fme7StateFixup(Console& c) {
    MapFme7At6000(c);
    Load5bSound(c);
}

}  // namespace

void Sunsoft4PowerUp(Console& c) {
    MapFirstAndLastPrg16k(c);
    MapFirstChrOrChrRam(c);
    // Registers start from 0, so the first write never combines with values of an earlier run.
    fields::Clear(c, 0, 12);
    c.board.stateFixup = Sunsoft4StateFixup;
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteSunsoft4);
}

void Fme7PowerUp(Console& c) {
    MapPrg8k(c, 4, 0);
    MapPrg8k(c, 5, 1);
    MapPrg8k(c, 6, 2);
    MapPrg8k(c, 7, LastPrg8k(c));
    MapFirstChrOrChrRam(c);
    fields::Clear(c, 0, kFme7SoundRegisters + 16);
    c.apu.sunsoft5b = Sunsoft5bSound{};
    c.board.scanlineHook = Fme7Scanline;
    c.board.stateFixup = Fme7StateFixup;
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteFme7);
}

}  // namespace quil
