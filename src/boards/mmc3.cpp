#include "boards/mmc3.h"

#include "boards/board.h"
#include "boards/mapping_helpers.h"
#include "boards/register_fields.h"
#include "cheats/rom_patches.h"
#include "cpu/cpu.h"
#include "ppu/ppu.h"

namespace quil {

namespace {

// The boards built on the MMC3 chip: they differ in what a CHR bank number also drives (the
// nametables on TxSROM, the CHR RAM on TQROM) and in MMC6's own 1 KB of RAM.
enum class Variant { kMmc3, kMmc6, kTxsrom, kTqrom };

Variant VariantOf(const Console& c) {
    switch (c.cart.mapper()) {
        case 118:
            return Variant::kTxsrom;
        case 119:
            return Variant::kTqrom;
        default:
            return c.cart.submapper == 1 ? Variant::kMmc6 : Variant::kMmc3;
    }
}

uint32_t Bank(const Console& c, int index) {
    return fields::U8(c, kMmc3Banks + (index & 7));
}

void SetBank(Console& c, int index, uint8_t v) {
    fields::SetU8(c, kMmc3Banks + (index & 7), v);
}

uint32_t SecondToLastPrg8k(const Console& c) {
    return (c.cart.prgBanks * 2 - 2) & ((c.cart.prgMask * 2 + 1) & 0xFF);
}

// Bank select bit 6 swaps the second-to-last bank and R6 between $8000 and $C000. Callers
// bracket this for ROM-patch cheats.
void MapPrg(Console& c) {
    const uint32_t select = fields::U32(c, kMmc3BankSelect);
    const uint32_t r6 = Bank(c, 6);
    const uint32_t fixed = SecondToLastPrg8k(c);
    MapPrg8k(c, 4, (select & 0x40) ? fixed : r6);
    MapPrg8k(c, 5, Bank(c, 7));
    MapPrg8k(c, 6, (select & 0x40) ? r6 : fixed);
    MapPrg8k(c, 7, LastPrg8k(c));
}

void SwitchPrgBanks(Console& c) {
    SwitchPrg(c, [&] { MapPrg(c); });
}

// The 1 KB CHR bank number shown in pattern page 0-7 by the registers.
uint32_t PageBank(const Console& c, int page) {
    const int pairs = (fields::U32(c, kMmc3BankSelect) & 0x80) ? 4 : 0;
    const int k = page ^ pairs;  // the page in the unswapped arrangement
    if (k < 4) return (Bank(c, k >> 1) & 0xFE) + (k & 1);
    return Bank(c, k - 2);
}

// A CHR RAM larger than 8 KB (a NES 2.0 TGROM) is banked like CHR ROM.
bool BanksChrRam(const Console& c) {
    return !c.cart.chr && c.cart.chrRam.size() > 0x2000;
}

void MapChrPageFromBank(Console& c, int page, uint32_t bank, Variant variant) {
    if (variant == Variant::kTqrom && (bank & 0x40)) {
        MapChrRam1k(c, page, bank & 7);  // bit 6 chooses TQROM's 8 KB of CHR RAM
    } else if (c.cart.chr) {
        MapChr1k(c, page, variant == Variant::kTqrom ? bank & 0x3F : bank);
    } else if (BanksChrRam(c)) {
        MapChrRam1k(c, page, bank);
    }
}

// TxSROM: bit 7 of the bank number of the pattern page k (0-3) of the left half chooses the
// CIRAM page of nametable k; the mirroring register is not wired.
void MapTxsromNametables(Console& c) {
    if (c.ppu.state.mirroringMode == kMirrorFourScreen) return;
    for (int k = 0; k < 4; ++k) MapCiramPage(c, k, (PageBank(c, k) >> 7) & 1);
}

// R0 and R1 select 2 KB pairs; bank select bit 7 swaps the 2 KB half with the 1 KB half.
void MapChr(Console& c) {
    const Variant variant = VariantOf(c);
    if (variant == Variant::kTxsrom) MapTxsromNametables(c);
    // With 8 KB of CHR RAM the CHR registers map nothing.
    if (!c.cart.chr && !BanksChrRam(c)) return;
    SetBank(c, 0, static_cast<uint8_t>(Bank(c, 0) & 0xFE));
    SetBank(c, 1, static_cast<uint8_t>(Bank(c, 1) & 0xFE));
    for (int page = 0; page < 8; ++page) MapChrPageFromBank(c, page, PageBank(c, page), variant);
}

// The reload rule: after a reload and before the next clock, latch and enable writes also set
// the counter, so they take effect at once.
void ReloadIfJustReloaded(Console& c) {
    if (fields::U32(c, kMmc3JustReloaded) == 1) {
        fields::SetU32(c, kMmc3IrqCounter, fields::U32(c, kMmc3IrqLatch));
    }
}

// ----- MMC6's 1 KB of RAM at $7000-$7FFF -----
// Two 512-byte halves, mirrored through $7000-$7FFF, kept in save RAM at $7000-$73FF (so the
// battery file and states carry them). $8000 bit 5 turns the RAM on; $A001 bits 5/4 let the
// lower half be read/written, bits 7/6 the upper half. A half is written only while it may
// also be read. Everything else in $6000-$7FFF reads as 0.

constexpr uint32_t kMmc6RamOffset = 0x1000;

bool Mmc6Enabled(const Console& c) {
    return fields::U32(c, kMmc3BankSelect) & 0x20;
}

uint32_t Mmc6ProtectBits(const Console& c, uint16_t address) {
    const uint32_t protect = fields::U32(c, kMmc6Protect);
    return (address & 0x200) ? (protect >> 6) & 3 : (protect >> 4) & 3;  // bit 1 read, 0 write
}

uint8_t ReadMmc6Ram(Console& c, uint16_t address) {
    if (address < 0x7000 || !Mmc6Enabled(c) || !(Mmc6ProtectBits(c, address) & 2)) return 0;
    return c.cart.saveRam[kMmc6RamOffset + (address & 0x3FF)];
}

void WriteMmc6Ram(Console& c, uint16_t address, uint8_t v) {
    if (address < 0x7000 || !Mmc6Enabled(c) || Mmc6ProtectBits(c, address) != 3) return;
    c.cart.saveRam[kMmc6RamOffset + (address & 0x3FF)] = v;
}

// ----- Registers -----

void WriteRegister(Console& c, uint16_t address, uint8_t v) {
    switch (address) {
        case 0x8000:
            fields::SetU32(c, kMmc3BankSelect, v);
            SwitchPrgBanks(c);
            MapChr(c);
            break;
        case 0x8001: {
            const int index = fields::U32(c, kMmc3BankSelect) & 7;
            SetBank(c, index, v);
            if (index >= 6) {
                SwitchPrgBanks(c);
            } else {
                MapChr(c);
            }
            break;
        }
        case 0xA000:
            if (VariantOf(c) != Variant::kTxsrom) {
                SetMirroring(c, (v & 1) ? kMirrorHorizontal : kMirrorVertical);
            }
            break;
        case 0xA001:
            // MMC6's RAM protection, which only takes writes while the RAM is on.
            if (VariantOf(c) == Variant::kMmc6 && Mmc6Enabled(c)) {
                fields::SetU32(c, kMmc6Protect, v);
            }
            break;
        case 0xC000:
            fields::SetU32(c, kMmc3IrqLatch, v);
            ReloadIfJustReloaded(c);
            break;
        case 0xC001:
            fields::SetU32(c, kMmc3IrqCounter, fields::U32(c, kMmc3IrqLatch));
            fields::SetU32(c, kMmc3JustReloaded, 1);
            break;
        case 0xE000:
            fields::SetU32(c, kMmc3IrqEnabled, 0);
            ReloadIfJustReloaded(c);
            break;
        case 0xE001:
            fields::SetU32(c, kMmc3IrqEnabled, 1);
            ReloadIfJustReloaded(c);
            break;
        default:
            break;
    }
}

// Mapper 4 decodes only the exact register addresses; every mirror in $8000-$FFFF is ignored.
void WriteMmc3(Console& c, uint16_t address, uint8_t v) {
    WriteRegister(c, address, v);
}

// The other boards decode as the chip does: A0 and A13-A14 pick the register.
void WriteMirrored(Console& c, uint16_t address, uint8_t v) {
    WriteRegister(c, static_cast<uint16_t>(address & 0xE001), v);
}

// The scanline counter, run by the frame loop one eighth into every line.
void ScanlineHook(Console& c) {
    const PpuState& ppu = c.ppu.state;
    // Clocked only while rendering, on lines 0-240, and not with both pattern tables at $1000.
    if (!(ppu.mask & 0x18) || ppu.scanline > 240) return;
    if ((ppu.control & 0x18) == 0x18) return;
    fields::SetU32(c, kMmc3JustReloaded, 0);
    // The counter is eight bits wide; the mask keeps a damaged state's counter from silencing
    // the interrupt for billions of lines.
    const uint32_t old = fields::U32(c, kMmc3IrqCounter) & 0xFF;
    fields::SetU32(c, kMmc3IrqCounter, old - 1);
    if (old != 0) return;
    fields::SetU32(c, kMmc3IrqCounter, fields::U32(c, kMmc3IrqLatch));
    fields::SetU32(c, kMmc3JustReloaded, 1);
    // Taken at once or lost: there is no pending interrupt line to acknowledge.
    if (fields::U32(c, kMmc3IrqEnabled) == 1) RaiseIrq(c);
}

// After a state load: pages that show CHR RAM beside CHR ROM (TQROM) or a banked CHR RAM, and
// TxSROM's nametables, are not in the file's page numbers; rebuild them from the registers.
void StateFixup(Console& c) {
    MapChr(c);
}

}  // namespace

void Mmc3PowerUp(Console& c) {
    static constexpr uint8_t kPowerUpBanks[8] = {0, 2, 4, 5, 6, 7, 0, 1};
    for (int i = 0; i < 8; ++i) SetBank(c, i, kPowerUpBanks[i]);
    fields::SetU32(c, kMmc3BankSelect, 0);
    fields::SetU32(c, kMmc3IrqCounter, 0);
    fields::SetU32(c, kMmc3IrqLatch, 0);
    fields::SetU32(c, kMmc3IrqEnabled, 0);
    fields::SetU32(c, kMmc3JustReloaded, 0);
    fields::SetU32(c, kMmc6Protect, 0);
    MapPrg(c);  // R6 = 0 and R7 = 1 map 8 KB banks 0 and 1 at $8000 and $A000
    const Variant variant = VariantOf(c);
    if (variant == Variant::kTqrom) AllocateChrRam(c, 0x2000);
    if (!c.cart.chr) {
        AllocateChrRam(c, ChrRamSizeFor(c));
        MapChrRam(c);
    }
    MapChr(c);
    c.board.scanlineHook = ScanlineHook;
    // Plain MMC3 banks come back whole from the file's windows and pages.
    const bool pagesOutsideRom =
        variant == Variant::kTqrom || variant == Variant::kTxsrom || BanksChrRam(c);
    c.board.stateFixup = pagesOutsideRom ? StateFixup : nullptr;
    if (variant == Variant::kMmc6) {
        InstallReadHandler(c, 0x6000, 0x7FFF, ReadMmc6Ram);
        InstallWriteHandler(c, 0x6000, 0x7FFF, WriteMmc6Ram);
    }
    InstallWriteHandler(c, 0x8000, 0xFFFF, variant == Variant::kMmc3 ? WriteMmc3 : WriteMirrored);
}

}  // namespace quil
