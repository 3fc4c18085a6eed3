#include "nsf/nsf_board.h"

#include <algorithm>
#include <cstring>

#include "boards/board.h"
#include "cheats/rom_patches.h"
#include "core/cartridge.h"
#include "nsf/nsf_file.h"
#include "sound/expansion_sound.h"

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

// Every chip's registers in $8000-$FFFF: the VRC6's, the VRC7's ($9010/$9030), the Namco 163's
// address port ($F800-$FFFF) and the Sunsoft 5B's ($C000-$DFFF select, $E000-$FFFF write).
void WriteExpansionHigh(Console& c, uint16_t address, uint8_t value) {
    const uint8_t chips = c.board.registers[kNsfRegExpansion];
    if (chips & kExpansionVrc6) WriteVrc6Sound(c, address, value);
    if (chips & kExpansionVrc7) {
        if (address == 0x9010) WriteVrc7Address(c.apu, value);
        if (address == 0x9030) WriteVrc7Data(c.apu, value);
    }
    if ((chips & kExpansionN163) && address >= 0xF800) WriteN163Address(c.apu, value);
    if (chips & kExpansion5b) {
        if (address >= 0xC000 && address < 0xE000) Write5bAddress(c.apu, value);
        if (address >= 0xE000) Write5bData(c.apu, value);
    }
}

void WriteMmc5(Console& c, uint16_t address, uint8_t value) {
    WriteMmc5Sound(c.apu, address, value);
}

uint8_t ReadMmc5Status(Console& c, uint16_t) {
    return ReadMmc5SoundStatus(c.apu);
}

void WriteN163Port(Console& c, uint16_t, uint8_t value) {
    WriteN163Data(c.apu, value);
}

uint8_t ReadN163Port(Console& c, uint16_t) {
    return ReadN163Data(c.apu);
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

    // The chips the file uses start silent, each with its registers at its own addresses.
    const uint8_t chips = c.board.registers[kNsfRegExpansion];
    c.apu.vrc6 = Vrc6Channels{};
    c.apu.mmc5 = Mmc5Sound{};
    c.apu.n163 = N163Sound{};
    c.apu.vrc7 = Vrc7Sound{};
    c.apu.sunsoft5b = Sunsoft5bSound{};
    if (chips & (kExpansionVrc6 | kExpansionVrc7 | kExpansionN163 | kExpansion5b)) {
        InstallWriteHandler(c, 0x8000, 0xFFFF, WriteExpansionHigh);
    }
    if (chips & kExpansionMmc5) {
        InstallWriteHandler(c, 0x5000, 0x5015, WriteMmc5);
        InstallReadHandler(c, 0x5015, 0x5015, ReadMmc5Status);
    }
    if (chips & kExpansionN163) {
        InstallWriteHandler(c, 0x4800, 0x4FFF, WriteN163Port);
        InstallReadHandler(c, 0x4800, 0x4FFF, ReadN163Port);
    }
}

}  // namespace quil
