#include "nsf/nsf_board.h"

#include <algorithm>
#include <cstring>

#include "boards/board.h"
#include "cheats/rom_patches.h"
#include "core/cartridge.h"
#include "nsf/nsf_file.h"

namespace quil {

namespace {

void WriteBankSwitch(Console& c, uint16_t address, uint8_t value) {
    SwitchPrg(c, [&] { NsfSwitchBank(c, address - 0x5FF8, value); });
}

// The VRC6 sound registers at their exact addresses; every other write to $8000-$FFFF is a
// write to ROM. The VRC6's own bank and mirroring registers have nothing to act on here.
void WriteVrc6Sound(Console& c, uint16_t address, uint8_t value) {
    const uint32_t reg = address & 0x0FFF;
    if (reg > 2) return;
    uint32_t* target = nullptr;
    switch (address & 0xF000) {
        case 0x9000:
            target = &c.apu.vrc6.pulse[0].registers;
            break;
        case 0xA000:
            target = &c.apu.vrc6.pulse[1].registers;
            break;
        case 0xB000:
            target = &c.apu.vrc6.saw.registers;
            break;
        default:
            return;
    }
    const uint32_t shift = reg * 8;
    *target = (*target & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift);
}

}  // namespace

uint32_t NsfDataSize(const Console& c) {
    const size_t size = c.cart.image.size();
    return size > kNsfWindowSize ? static_cast<uint32_t>(size - kNsfWindowSize) : 0;
}

const uint8_t* NsfImage(const Console& c) {
    return c.cart.image.data() + kNsfWindowSize;
}

uint8_t* NsfWindow(Console& c) {
    return c.cart.image.data();
}

void InstallNsfCartridge(Console& c, std::vector<uint8_t> image,
                         const std::array<uint8_t, 8>& initialBanks, uint8_t expansion) {
    UnloadCartridgeImage(c);  // nothing may still point into the old buffers
    CartridgeImage& cart = c.cart;
    cart.image.assign(kNsfWindowSize, 0);
    cart.image.insert(cart.image.end(), image.begin(), image.end());
    cart.imageSize = static_cast<uint32_t>(cart.image.size());
    cart.prg = cart.image.data();
    cart.prgSize = kNsfWindowSize;
    cart.prgBanks = 2;
    cart.prgMask = 1;
    cart.chr = nullptr;
    cart.chrBanks = 0;
    cart.chrSize = 0;
    cart.flags = kNsfMapper;
    cart.saveRam.fill(0);
    c.board = BoardSlot{};
    c.board.powerUp = NsfBoardPowerUp;
    std::copy(initialBanks.begin(), initialBanks.end(),
              c.board.registers.begin() + kNsfRegInitialBanks);
    c.board.registers[kNsfRegExpansion] = expansion;
}

void NsfSwitchBank(Console& c, int slot, uint32_t bank) {
    if (slot < 0 || slot > 7 || c.cart.image.size() < kNsfWindowSize) return;
    const uint64_t from = static_cast<uint64_t>(bank) * kNsfBankSize;
    const uint32_t dataSize = NsfDataSize(c);
    if (from >= dataSize) return;
    const size_t count = std::min<uint64_t>(dataSize - from, kNsfBankSize);
    std::memcpy(NsfWindow(c) + slot * kNsfBankSize, NsfImage(c) + from, count);
}

void NsfBoardPowerUp(Console& c) {
    if (c.cart.image.size() < kNsfWindowSize) return;
    MapChrRam(c);
    uint8_t* window = NsfWindow(c);
    for (int w = 4; w < 8; ++w) c.bankTable[w] = window + (w - 4) * kWindowSize;

    const uint8_t* banks = c.board.registers.data() + kNsfRegInitialBanks;
    if (std::any_of(banks, banks + 8, [](uint8_t b) { return b != 0; })) {
        for (int slot = 0; slot < 8; ++slot) NsfSwitchBank(c, slot, banks[slot]);
    } else {
        std::memcpy(window, NsfImage(c), std::min(NsfDataSize(c), kNsfWindowSize));
    }
    InstallWriteHandler(c, 0x5FF8, 0x5FFF, WriteBankSwitch);

    if (c.board.registers[kNsfRegExpansion] & 1) {
        c.apu.vrc6 = Vrc6Channels{};
        InstallWriteHandler(c, 0x8000, 0xFFFF, WriteVrc6Sound);
    }
}

}  // namespace quil
