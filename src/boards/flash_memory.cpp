#include "boards/flash_memory.h"

#include <algorithm>

#include "cheats/rom_patches.h"

namespace quil {

namespace {

// Command states: where the unlock sequence has got to.
enum FlashState : uint8_t {
    kIdle,
    kUnlocked1,   // $AA at $5555 seen
    kUnlocked2,   // $55 at $2AAA seen
    kProgram,     // next write programs one byte
    kEraseSetup,  // $80 seen: a second unlock must follow
    kEraseUnlock1,
    kEraseUnlock2,
};

constexpr uint32_t kSectorSize = 0x1000;

bool Is(uint32_t address, uint32_t command) {
    return (address & 0x7FFF) == command;
}

void Erase(Console& c, uint32_t first, uint32_t size) {
    // Cheat patches are lifted around the change so none is left behind in erased memory.
    SwitchPrg(c, [&] { std::fill_n(c.cart.prg + first, size, 0xFF); });
}

}  // namespace

void WriteFlash(Console& c, int stateOffset, uint32_t address, uint8_t v) {
    uint8_t& state = c.board.registers[stateOffset];
    const uint32_t size = c.cart.prgSize;
    if (size == 0) return;
    address %= size;
    if (v == 0xF0 && state != kProgram) {  // reset to reading
        state = kIdle;
        return;
    }
    switch (state) {
        case kIdle:
        case kEraseSetup:
            state = (v == 0xAA && Is(address, 0x5555))
                        ? (state == kIdle ? kUnlocked1 : kEraseUnlock1)
                        : kIdle;
            break;
        case kUnlocked1:
        case kEraseUnlock1:
            state = (v == 0x55 && Is(address, 0x2AAA))
                        ? (state == kUnlocked1 ? kUnlocked2 : kEraseUnlock2)
                        : kIdle;
            break;
        case kUnlocked2:
            state = kIdle;
            if (Is(address, 0x5555) && v == 0xA0) state = kProgram;
            if (Is(address, 0x5555) && v == 0x80) state = kEraseSetup;
            break;
        case kProgram:
            SwitchPrg(c, [&] { c.cart.prg[address] &= v; });
            state = kIdle;
            break;
        case kEraseUnlock2:
            if (v == 0x30)
                Erase(c, address / kSectorSize * kSectorSize, std::min(kSectorSize, size));
            if (v == 0x10 && Is(address, 0x5555)) Erase(c, 0, size);
            state = kIdle;
            break;
        default:
            state = kIdle;
            break;
    }
}

}  // namespace quil
