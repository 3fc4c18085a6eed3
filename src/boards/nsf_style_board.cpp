#include "boards/nsf_style_board.h"

#include <algorithm>

#include "boards/board.h"
#include "boards/register_fields.h"
#include "cheats/rom_patches.h"

namespace quil {

namespace {

constexpr uint32_t k4k = 0x1000;
constexpr uint32_t kWindowBytes = 0x8000;

// The CPU's windows are 8 KB wide, so the eight 4 KB banks are copied side by side into a
// 32 KB buffer of the cartridge, and windows 4-7 show that buffer.
void AssembleBanks(Console& c) {
    CartridgeImage& cart = c.cart;
    if (cart.prgCopy.size() != kWindowBytes) cart.prgCopy.assign(kWindowBytes, 0);
    const uint32_t banks = cart.prg ? cart.prgSize / k4k : 0;
    for (int n = 0; n < 8; ++n) {
        uint8_t* target = cart.prgCopy.data() + n * k4k;
        if (banks == 0) {
            std::fill(target, target + k4k, 0);
            continue;
        }
        // Bank numbers wrap by the 4 KB banks really present.
        const uint32_t bank = fields::U8(c, kNsfStyleBanks + n) % banks;
        const uint8_t* source = cart.prg + bank * k4k;
        std::copy(source, source + k4k, target);
    }
    for (int w = 4; w < 8; ++w) {
        c.bankTable[w] = cart.prgCopy.data() + (w - 4) * 0x2000;
        c.windowMask[w] = 0x1FFF;
    }
}

// Cheat patches are lifted before the copy and put back into it afterwards.
void RemapBanks(Console& c) {
    SwitchPrg(c, [&] { AssembleBanks(c); });
}

void WriteBank(Console& c, uint16_t address, uint8_t v) {
    fields::SetU8(c, kNsfStyleBanks + (address & 7), v);
    RemapBanks(c);
}

}  // namespace

void NsfStyleBoardPowerUp(Console& c) {
    // The reset vector must be found at power-up: every slot starts with the last bank.
    const uint32_t banks = c.cart.prg ? c.cart.prgSize / k4k : 0;
    const auto last = static_cast<uint8_t>(banks > 0 && banks <= 256 ? banks - 1 : 0xFF);
    for (int n = 0; n < 8; ++n) fields::SetU8(c, kNsfStyleBanks + n, last);
    if (c.cart.chr) {
        MapChr8k(c, 0);
    } else {
        MapChrRam(c);
    }
    RemapBanks(c);
    c.board.stateFixup = RemapBanks;
    InstallWriteHandler(c, 0x5FF8, 0x5FFF, WriteBank);
}

}  // namespace quil
