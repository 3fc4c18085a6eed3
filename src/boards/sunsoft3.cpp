#include "boards/sunsoft3.h"

#include "boards/board.h"
#include "boards/mapping_helpers.h"
#include "boards/register_fields.h"
#include "cheats/rom_patches.h"
#include "cpu/cpu.h"

namespace quil {

namespace {

void WriteSunsoft3(Console& c, uint16_t a, uint8_t v) {
    uint8_t* r = c.board.registers.data();
    switch (a & 0xF800) {
        case 0x8800:
        case 0x9800:
        case 0xA800:
        case 0xB800:
            MapChr2k(c, ((a >> 12) & 3) * 2, v);
            break;
        case 0xC800: {
            // High byte first, then low byte, alternating.
            const uint32_t counter = fields::U32(c, kSunsoft3Counter);
            const uint32_t next =
                r[kSunsoft3Toggle] ? (counter & 0xFF00) | v : (uint32_t{v} << 8) | (counter & 0xFF);
            fields::SetU32(c, kSunsoft3Counter, next);
            r[kSunsoft3Toggle] ^= 1;
            break;
        }
        case 0xD800:
            r[kSunsoft3Enabled] = (v >> 4) & 1;
            r[kSunsoft3Toggle] = 0;
            break;
        case 0xE800:
            SetMirroringFromCode(c, v);
            break;
        case 0xF800:
            SwitchPrg(c, [&] { MapPrg16k(c, 4, v); });
            break;
        default:  // $8000: acknowledges the interrupt, which is never left pending here
            break;
    }
}

// Counting down through 0 to $FFFF interrupts and stops the counter.
void Sunsoft3Scanline(Console& c) {
    if (!c.board.registers[kSunsoft3Enabled]) return;
    const int32_t next =
        static_cast<int32_t>(fields::U32(c, kSunsoft3Counter) & 0xFFFF) - CpuCyclesPerScanline(c);
    fields::SetU32(c, kSunsoft3Counter, static_cast<uint32_t>(next) & 0xFFFF);
    if (next >= 0) return;
    c.board.registers[kSunsoft3Enabled] = 0;
    RaiseIrq(c);
}

}  // namespace

void Sunsoft3PowerUp(Console& c) {
    MapFirstAndLastPrg16k(c);
    MapFirstChrOrChrRam(c);
    fields::Clear(c, 0, 8);
    c.board.scanlineHook = Sunsoft3Scanline;
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteSunsoft3);
}

}  // namespace quil
