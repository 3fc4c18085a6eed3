#include "boards/bandai_fcg.h"

#include "boards/board.h"
#include "boards/eeprom_24c0x.h"
#include "boards/mapping_helpers.h"
#include "boards/register_fields.h"
#include "cheats/rom_patches.h"
#include "cpu/cpu.h"

// Mapper 16 covers two generations: the FCG-1/2 chips decode $6000-$7FFF and load their counter
// directly (submapper 4), the LZ93D50 decodes $8000-$FFFF, loads a latch that the control write
// copies into the counter, and talks to a 24C02 (submapper 5). A header that does not say gets
// both ranges, each with its own chip's counter loading.

namespace quil {

namespace {

bool HasEeprom(const Console& c) {
    return c.cart.mapper() == 159 || c.cart.submapper != 4;
}

void WriteBandai(Console& c, uint16_t a, uint8_t v) {
    const bool lz93d50 = a >= 0x8000;
    uint8_t* r = c.board.registers.data();
    switch (a & 15) {
        case 8:
            SwitchPrg(c, [&] { MapPrg16k(c, 4, v); });
            break;
        case 9:
            SetMirroringFromCode(c, v);
            break;
        case 10:
            r[kBandaiIrqEnabled] = v & 1;
            if (lz93d50) fields::SetU32(c, kBandaiCounter, fields::U32(c, kBandaiLatch));
            break;
        case 11:
        case 12: {
            const int shift = (a & 15) == 11 ? 0 : 8;
            const uint32_t keep = ~(0xFFu << shift) & 0xFFFF;
            const uint32_t latch = (fields::U32(c, kBandaiLatch) & keep) | (uint32_t{v} << shift);
            fields::SetU32(c, kBandaiLatch, latch);
            if (!lz93d50) {
                const uint32_t counter = fields::U32(c, kBandaiCounter) & keep;
                fields::SetU32(c, kBandaiCounter, counter | (uint32_t{v} << shift));
            }
            break;
        }
        case 13:
            r[kBandaiEepromRead] = v & 0x80;
            if (HasEeprom(c)) DriveEeprom(c, kBandaiEeprom, (v & 0x20) != 0, (v & 0x40) != 0);
            break;
        default:
            if ((a & 15) < 8) MapChr1k(c, a & 15, v);
            break;
    }
}

// Only bit 4 is driven: the EEPROM's data line.
uint8_t ReadBandaiEeprom(Console& c, uint16_t) {
    return EepromOutput(c, kBandaiEeprom) ? 0x10 : 0x00;
}

// Counts down on CPU cycles while enabled; reaching 0 interrupts, then it runs on from $FFFF.
void BandaiScanline(Console& c) {
    if (!c.board.registers[kBandaiIrqEnabled]) return;
    const int32_t counter = static_cast<int32_t>(fields::U32(c, kBandaiCounter) & 0xFFFF);
    const int32_t next = counter - CpuCyclesPerScanline(c);
    fields::SetU32(c, kBandaiCounter, static_cast<uint32_t>(next) & 0xFFFF);
    if (counter > 0 && next <= 0) RaiseIrq(c);
}

}  // namespace

void BandaiFcgPowerUp(Console& c) {
    MapFirstAndLastPrg16k(c);
    MapFirstChrOrChrRam(c);
    fields::Clear(c, 0, kBandaiEeprom);
    ResetEeprom(c, kBandaiEeprom, c.cart.mapper() == 159 ? EepromKind::k24C01 : EepromKind::k24C02);
    c.board.scanlineHook = BandaiScanline;
    const bool fcg = c.cart.submapper == 4;
    const bool lz93d50 = c.cart.submapper == 5 || c.cart.mapper() == 159;
    if (!lz93d50) InstallWriteHandler(c, 0x6000, 0x7FFF, WriteBandai);
    if (!fcg) InstallWriteHandler(c, 0x8000, 0xFFFF, WriteBandai);
    if (HasEeprom(c)) InstallReadHandler(c, 0x6000, 0x7FFF, ReadBandaiEeprom);
}

}  // namespace quil
