#include "core/flat_memory.h"

#include <cstring>

#include "core/bus.h"
#include "cpu/cpu.h"

namespace quil {

namespace {

inline constexpr uint32_t kRamMirrorTop = 0x800;
inline constexpr uint32_t kZeroPageAndStack = 0x200;

uint8_t ReadFlatRam(Console& c, uint16_t address) {
    return c.ram[address];
}
void WriteFlatRam(Console& c, uint16_t address, uint8_t value) {
    c.ram[address] = value;
    c.bankTable[0][address] = value;
}
void WriteFlatImage(Console& c, uint16_t address, uint8_t value) {
    c.bankTable[address >> 13][address & 0x1FFF] = value;
}

}  // namespace

void MapFlatMemory(Console& c, uint8_t* image) {
    for (uint32_t w = 0; w < 8; ++w) {
        c.bankTable[w] = image + w * kWindowSize;
        c.windowMask[w] = 0x1FFF;
    }
    std::memcpy(c.ram.data(), image, kRamSize);
    for (uint32_t a = 0; a < kFlatMemorySize; ++a) {
        const bool inRam = a < kRamMirrorTop;
        c.readHandlers[a] = inRam ? ReadFlatRam : ReadBankWindow;
        c.writeHandlers[a] = inRam ? WriteFlatRam : WriteFlatImage;
    }
}

void StepFlatInstruction(Console& c) {
    const uint32_t pc = c.cpu.PC & 0xFFFF;
    if (pc < kZeroPageAndStack || PeekWindow(c, pc) == 0x6C) {
        std::memcpy(c.bankTable[0], c.ram.data(), kZeroPageAndStack);
    }
    StepInstruction(c);
}

uint8_t PeekFlatMemory(const Console& c, uint16_t address) {
    if (address < kRamMirrorTop) return c.ram[address];
    return c.bankTable[address >> 13][address & 0x1FFF];
}

}  // namespace quil
