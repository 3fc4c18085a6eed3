// Bus cycles of the cycle-stepped CPU core: each call is one CPU cycle with its one access.
//
// A cycle first advances the clock (waking any unit whose event is due) and the board's M2
// hook, then makes its access, then samples the interrupt inputs as the 2A03 does at the end of
// every cycle. Reads are where DMA may halt the CPU; writes never halt it. Zero page and stack
// are always the console RAM, so those cycles skip the handler tables.
#pragma once

#include <cstdint>

#include "core/console.h"
#include "core/cycle_clock.h"
#include "cpu/opcode_semantics.h"

namespace quil::cpu::cycle {

// Runs pending DMA transfers on the CPU's halted read of address (cycle_cpu.cpp).
void ServeDma(Console& c, uint16_t haltedAddress);

inline void BeginCycle(Console& c) {
    CycleClock& k = c.clock;
    k.master += k.cpuDivider;
    ++k.cpuCycle;
    if (k.master >= k.eventAt) [[unlikely]] {
        RunClockEvents(c);
    }
    if (c.board.cpuCycleHook) c.board.cpuCycleHook(c);
}

// The interrupt inputs as sampled at the end of a cycle. An NMI edge or IRQ level seen at the end
// of cycle n raises the CPU's internal signal for cycle n + 1; the poll of a cycle looks at the
// internal signals and at the I flag as it stands.
inline void EndCycle(Console& c) {
    CycleClock& k = c.clock;
    k.pollPrevious = k.pollLast;
    k.nmiDetected = k.nmiDetected || k.nmiEdge;
    k.pollLast = k.nmiDetected || (k.irqDetected && !(c.cpu.P & kFlagI));
    k.irqDetected = k.irqLines != 0;
    k.nmiEdge = k.nmiLine && !k.nmiLinePrevious;
    k.nmiLinePrevious = k.nmiLine;
}

inline uint8_t Read(Console& c, uint16_t address) {
    if (c.clock.dmaPending) [[unlikely]] {
        ServeDma(c, address);
    }
    BeginCycle(c);
    const uint8_t v = c.readHandlers[address](c, address);
    c.clock.openBus = v;
    EndCycle(c);
    return v;
}

inline void Write(Console& c, uint16_t address, uint8_t value) {
    BeginCycle(c);
    c.clock.openBus = value;
    c.writeHandlers[address](c, address, value);
    EndCycle(c);
}

inline uint8_t ReadRam(Console& c, uint32_t address) {
    if (c.clock.dmaPending) [[unlikely]] {
        ServeDma(c, static_cast<uint16_t>(address));
    }
    BeginCycle(c);
    const uint8_t v = c.ram[address & 0x7FF];
    c.clock.openBus = v;
    EndCycle(c);
    return v;
}

inline void WriteRam(Console& c, uint32_t address, uint8_t value) {
    BeginCycle(c);
    c.clock.openBus = value;
    c.ram[address & 0x7FF] = value;
    EndCycle(c);
}

// The byte at PC, which then moves on.
inline uint8_t Fetch(Console& c) {
    const uint16_t pc = static_cast<uint16_t>(c.cpu.PC);
    c.cpu.PC = static_cast<uint16_t>(pc + 1);
    return Read(c, pc);
}

inline uint16_t FetchWord(Console& c) {
    const uint8_t lo = Fetch(c);
    return static_cast<uint16_t>(lo | (Fetch(c) << 8));
}

// A read of PC whose value is thrown away (implied instructions, interrupt entry).
inline void DummyFetch(Console& c) {
    Read(c, static_cast<uint16_t>(c.cpu.PC));
}

inline void Push(Console& c, uint8_t value) {
    WriteRam(c, 0x100u | c.cpu.S, value);
    c.cpu.S--;
}

inline uint8_t Pull(Console& c) {
    c.cpu.S++;
    return ReadRam(c, 0x100u | c.cpu.S);
}

inline void DummyStackRead(Console& c) {
    ReadRam(c, 0x100u | c.cpu.S);
}

}  // namespace quil::cpu::cycle
