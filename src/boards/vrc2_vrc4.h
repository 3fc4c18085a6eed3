// The Konami VRC2/VRC4 boards (mappers 21, 23, 25): one register set behind three address
// translations. A NES 2.0 submapper picks one exact wiring instead: 21/1 VRC4a, 21/2 VRC4c,
// 23/1 VRC4f, 23/2 VRC4e, 23/3 VRC2b, 25/1 VRC4b, 25/2 VRC4d, 25/3 VRC2c (the VRC2s without the
// interrupt counter).
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

void Vrc4aPowerUp(Console& c);  // mapper 21
void Vrc2bPowerUp(Console& c);  // mapper 23
void Vrc4bPowerUp(Console& c);  // mapper 25

// The canonical register address each board's wiring makes of a CPU address.
uint16_t Vrc4aAddress(uint16_t a);
uint16_t Vrc2bAddress(uint16_t a);
uint16_t Vrc4bAddress(uint16_t a);

// BoardRegisters layout (all u32): chr[k] at 4 * k, then the interrupt counter.
inline constexpr int kVrcChr = 0;
inline constexpr int kVrc4IrqBase = 32;  // control 32, latch 36, counter 40

}  // namespace quil
