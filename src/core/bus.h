// The CPU address space: default handler tables, bus access and the controller ports.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

// Builds bankTable and both handler tables with the console defaults; with clearMemory set the
// console RAM and the cartridge's save RAM are zeroed first.
void InstallBusHandlers(Console& c, bool clearMemory);
// The picture, sound and controller registers ($2000-$4017) of the scanline model, over what is
// there (part of InstallBusHandlers).
void InstallRegisterHandlers(Console& c);

inline uint8_t ReadBus(Console& c, uint16_t address) {
    return c.readHandlers[address](c, address);
}
inline void WriteBus(Console& c, uint16_t address, uint8_t value) {
    c.writeHandlers[address](c, address, value);
}
// A byte as instruction fetches and DMA see it: straight through the bank windows.
inline uint8_t PeekWindow(const Console& c, uint32_t address) {
    const uint32_t w = (address >> 13) & 7;
    return c.bankTable[w][address & c.windowMask[w]];
}

// Default handlers, exposed so boards can put an address back to its console default.
uint8_t ReadNothing(Console& c, uint16_t address);
void WriteNothing(Console& c, uint16_t address, uint8_t value);
uint8_t ReadBankWindow(Console& c, uint16_t address);
void WriteSaveRam(Console& c, uint16_t address, uint8_t value);

uint8_t ReadController1(Console& c, uint16_t address);
uint8_t ReadController2(Console& c, uint16_t address);
void WriteControllerStrobe(Console& c, uint16_t address, uint8_t value);

}  // namespace quil
