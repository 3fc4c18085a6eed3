#include "boards/namco108.h"

#include "boards/board.h"
#include "boards/mapping_helpers.h"
#include "boards/register_fields.h"
#include "cheats/rom_patches.h"
#include "ppu/ppu.h"

namespace quil {

namespace {

uint32_t Bank(const Console& c, int index) {
    return fields::U8(c, kNamco108Banks + (index & 7));
}

// PRG: R6 at $8000 and R7 at $A000 (four address lines: 128 KB), the last 16 KB fixed.
void MapPrg(Console& c) {
    MapPrg8k(c, 4, Bank(c, 6) & 0x0F);
    MapPrg8k(c, 5, Bank(c, 7) & 0x0F);
    MapPrg8k(c, 6, LastPrg8k(c) - 1);
    MapPrg8k(c, 7, LastPrg8k(c));
}

void MapChr(Console& c) {
    const uint32_t mapper = c.cart.mapper();
    if (mapper == 95) {
        // CHR A15 of the left pattern half drives the nametable address line.
        const uint32_t top = (Bank(c, 0) >> 5) & 1;
        const uint32_t bottom = (Bank(c, 1) >> 5) & 1;
        MapCiramPage(c, 0, top);
        MapCiramPage(c, 1, top);
        MapCiramPage(c, 2, bottom);
        MapCiramPage(c, 3, bottom);
    }
    if (!c.cart.chr) return;  // with CHR RAM the registers map nothing
    if (mapper == 76) {
        for (int k = 0; k < 4; ++k) MapChr2k(c, 2 * k, Bank(c, 2 + k) & 0x3F);
        return;
    }
    // 88 and 154 wire CHR A16 to the pattern half: R0-R1 low 64 KB, R2-R5 high 64 KB.
    const bool split = mapper == 88 || mapper == 154;
    const uint32_t high = split ? 0x40 : 0;
    MapChr2k(c, 0, (Bank(c, 0) & 0x3F) >> 1);
    MapChr2k(c, 2, (Bank(c, 1) & 0x3F) >> 1);
    for (int k = 0; k < 4; ++k) MapChr1k(c, 4 + k, (Bank(c, 2 + k) & 0x3F) | high);
}

void WriteNamco108(Console& c, uint16_t address, uint8_t v) {
    if (c.cart.mapper() == 154) {
        SetMirroring(c, (v & 0x40) ? kMirrorSingleUpper : kMirrorSingleLower);
    }
    if (address >= 0xA000) return;
    if (!(address & 1)) {
        fields::SetU32(c, kNamco108Select, v);
        return;
    }
    const int index = fields::U32(c, kNamco108Select) & 7;
    fields::SetU8(c, kNamco108Banks + index, v);
    if (index >= 6) {
        SwitchPrg(c, [&] { MapPrg(c); });
    } else {
        MapChr(c);
    }
}

// After a state load: mapper 95's nametables are not in the file's mirroring mode.
void StateFixup(Console& c) {
    if (c.cart.mapper() == 95) MapChr(c);
}

}  // namespace

void Namco108PowerUp(Console& c) {
    static constexpr uint8_t kPowerUpBanks[8] = {0, 2, 4, 5, 6, 7, 0, 1};
    for (int i = 0; i < 8; ++i) fields::SetU8(c, kNamco108Banks + i, kPowerUpBanks[i]);
    fields::SetU32(c, kNamco108Select, 0);
    MapPrg(c);
    if (!c.cart.chr) MapChrRam(c);
    MapChr(c);
    c.board.stateFixup = c.cart.mapper() == 95 ? StateFixup : nullptr;
    InstallWriteHandler(c, 0x8000, 0xFFFF, WriteNamco108);
}

}  // namespace quil
