#include "nrom_loader.h"

#include <algorithm>
#include <cstring>

#include "core/power_up.h"

namespace quil::run {

namespace {

constexpr uint32_t kHeaderSize = 16;
constexpr uint32_t kTrainerSize = 512;
constexpr uint32_t kPrgUnit = 0x4000;

// NROM-128 mirrors its 16 KB at $C000; NROM-256 fills $8000-$FFFF.
void NromPowerUp(Console& c) {
    uint8_t* prg = c.cart.prg;
    uint8_t* high = c.cart.prgBanks == 2 ? prg + kPrgUnit : prg;
    c.bankTable[4] = prg;
    c.bankTable[5] = prg + kWindowSize;
    c.bankTable[6] = high;
    c.bankTable[7] = high + kWindowSize;
}

}  // namespace

bool LoadNromImage(Console& c, std::vector<uint8_t> bytes, std::string& error) {
    if (bytes.size() < kHeaderSize || std::memcmp(bytes.data(), "NES\x1A", 4) != 0) {
        error = "not an iNES cartridge image (use --raw for a memory image)";
        return false;
    }
    const uint8_t* h = bytes.data();
    const uint32_t mapper = (h[6] >> 4) | (h[7] & 0xF0);
    const uint32_t prgBanks = h[4];
    const bool trainer = h[6] & 0x04;
    const uint32_t flags =
        ((h[6] & 0x01) ? kFlagVertical : 0) | ((h[6] & 0x08) ? kFlagFourScreen : 0);
    if (mapper != 0) {
        error = "mapper " + std::to_string(mapper) + " is not supported yet";
        return false;
    }
    if (prgBanks != 1 && prgBanks != 2) {
        error = "an NROM image needs 16 or 32 KB of PRG ROM";
        return false;
    }
    const uint32_t prgOffset = kHeaderSize + (trainer ? kTrainerSize : 0);
    if (bytes.size() < prgOffset + prgBanks * kPrgUnit) {
        error = "the image is shorter than its header says";
        return false;
    }

    CartridgeImage& cart = c.cart;
    cart.image = std::move(bytes);
    cart.imageSize = static_cast<uint32_t>(cart.image.size());
    cart.prgBanks = prgBanks;
    cart.prg = cart.image.data() + prgOffset;
    cart.prgSize = prgBanks * kPrgUnit;
    cart.flags = flags;
    c.board.powerUp = NromPowerUp;
    PowerUp(c, kPowerUp);
    if (trainer) {
        // The trainer belongs at $7000-$71FF of the cartridge RAM.
        const uint8_t* t = cart.image.data() + kHeaderSize;
        std::copy(t, t + kTrainerSize, cart.saveRam.begin() + 0x1000);
    }
    return true;
}

}  // namespace quil::run
