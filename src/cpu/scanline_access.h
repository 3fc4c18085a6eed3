// Memory access helpers shared by the opcode handlers and the interrupt entry.
//
// Fetches go straight through the bank windows, zero page and stack straight to RAM; only
// absolute, indexed and indirect operands use the bus handler tables. None of them checks a
// range: the windows are never null and every index is masked to its table.
#pragma once

#include <cstdint>

#include "core/bus.h"
#include "core/console.h"
#include "cpu/cpu.h"
#include "cpu/opcode_semantics.h"

namespace quil::cpu {

inline constexpr uint16_t kNmiVector = 0x1FFA;  // offsets inside window 7
inline constexpr uint16_t kResetVector = 0x1FFC;
inline constexpr uint16_t kIrqVector = 0x1FFE;

// The counter wraps instead of overflowing: RunSubroutine runs routines without ever paying the
// cycles back, and nothing looks at the counter there.
inline void Tick(Console& c, int n) {
    c.cpu.cycles = static_cast<int32_t>(static_cast<uint32_t>(c.cpu.cycles) +
                                        static_cast<uint32_t>(n) * static_cast<uint32_t>(kCycle));
}

inline uint8_t FetchByte(Console& c) {
    const uint8_t v = PeekWindow(c, c.cpu.PC);
    c.cpu.PC++;
    return v;
}

inline uint16_t FetchWord(Console& c) {
    const uint8_t lo = FetchByte(c);
    return static_cast<uint16_t>(lo | (FetchByte(c) << 8));
}

inline void Push(Console& c, uint8_t v) {
    c.ram[0x100 | c.cpu.S] = v;
    c.cpu.S--;
}

inline uint8_t Pull(Console& c) {
    c.cpu.S++;
    return c.ram[0x100 | c.cpu.S];
}

inline uint16_t ReadVector(const Console& c, uint16_t offset) {
    const uint8_t* w7 = c.bankTable[7];
    return static_cast<uint16_t>(w7[offset] | (w7[offset + 1] << 8));
}

// Pushes PC and P (with B as given) and continues at the vector with I set; 7 cycles.
inline void EnterInterrupt(Console& c, uint16_t vector, uint8_t pushedP) {
    CpuState& r = c.cpu;
    Push(c, static_cast<uint8_t>(r.PC >> 8));
    Push(c, static_cast<uint8_t>(r.PC));
    Push(c, pushedP);
    r.P |= kFlagI;
    r.PC = ReadVector(c, vector);
    Tick(c, 7);
}

}  // namespace quil::cpu
