// The time base of the cycle-accurate model: how one CPU cycle reaches the picture unit, the
// sound unit and the board, and how they raise interrupts and steal cycles.
//
// Time is counted in master-clock ticks (21.477 MHz NTSC, 26.602 MHz PAL): a CPU cycle is 12
// ticks (16 PAL) and a PPU dot 4 (5 PAL), so PAL's 3.2 dots per cycle need no fractions. Every
// CPU cycle is one bus access; before the access the clock advances one cycle and, when a unit
// has asked to be woken by then, catches that unit up (catch-up: a unit runs only up to the
// moment someone can observe it). A unit asks by storing the master time of its next event
// (the VBL flag rising, a frame interrupt, a DMC fetch) with SetPpuEvent and friends; a register
// access catches its unit up first. The scanline model never touches any of this.
//
// Interrupts: IRQ is a level that several sources hold (bits of irqLines), NMI an edge of
// nmiLine. Both are sampled at the end of every CPU cycle as the 2A03 does (an edge or level seen
// at the end of cycle n counts from cycle n + 1); the CPU looks at the sample of the second-to-
// last cycle of each instruction.
#pragma once

#include <cstdint>

namespace quil {

struct Console;

enum class TimingModel : uint8_t {
    kScanline = 0,       // whole lines of CPU time, then a whole line of picture (the default)
    kCycleAccurate = 1,  // every CPU cycle a bus access, the other chips in step with it
};

// Sources of the IRQ level, one bit each.
inline constexpr uint8_t kIrqFrameCounter = 0x01;  // APU frame counter
inline constexpr uint8_t kIrqDmc = 0x02;           // APU DMC end of sample
inline constexpr uint8_t kIrqBoard = 0x04;         // the cartridge's own IRQ output
// A request from code written for the scanline model (RaiseIrq): held until the CPU takes an
// interrupt, then dropped.
inline constexpr uint8_t kIrqRequest = 0x80;

// Pending DMA transfers (bits of dmaPending).
inline constexpr uint8_t kDmaOam = 0x01;
inline constexpr uint8_t kDmaDmc = 0x02;

inline constexpr uint64_t kNoEvent = ~uint64_t{0};

struct CycleClock {
    // Master ticks since power-up at the end of the CPU cycle being run.
    uint64_t master = 0;
    // CPU cycles since power-up (cycle 0 is the first of the reset sequence).
    uint64_t cpuCycle = 0;
    uint32_t cpuDivider = 12;  // master ticks per CPU cycle
    uint32_t ppuDivider = 4;   // master ticks per PPU dot

    // When each unit wants to be caught up unasked, and the earliest of them.
    uint64_t ppuEventAt = kNoEvent;
    uint64_t apuEventAt = kNoEvent;
    uint64_t boardEventAt = kNoEvent;
    uint64_t eventAt = kNoEvent;

    // The CPU data bus: the last value read or written, which unanswered reads return.
    uint8_t openBus = 0;

    // Interrupt inputs and the CPU's sampling of them.
    uint8_t irqLines = 0;  // kIrq* bits; any set bit holds the line low
    bool nmiLine = false;  // the PPU's NMI output asserted
    bool nmiLinePrevious = false;
    bool nmiEdge = false;       // an edge seen at the end of the last cycle
    bool nmiDetected = false;   // the CPU's internal NMI signal: an edge seen, not yet served
    bool irqDetected = false;   // the IRQ level seen at the end of the previous cycle
    bool pollPrevious = false;  // an interrupt was due at the end of the cycle before the last
    bool pollLast = false;      // ... at the end of the last cycle
    bool interruptDue = false;  // decided at the end of an instruction: enter one next

    // DMA.
    uint8_t dmaPending = 0;  // kDma* bits
    uint8_t oamDmaPage = 0;
    uint16_t dmcDmaAddress = 0;

    // A halting opcode has stopped the CPU until the next reset.
    bool halted = false;
    // Set by the picture unit when it finishes the visible picture (line 240 begins).
    bool frameDone = false;
};

// Recomputes eventAt after one of the unit event times changed.
inline void UpdateEventAt(CycleClock& k) {
    uint64_t t = k.ppuEventAt < k.apuEventAt ? k.ppuEventAt : k.apuEventAt;
    k.eventAt = t < k.boardEventAt ? t : k.boardEventAt;
}
inline void SetPpuEvent(CycleClock& k, uint64_t at) {
    k.ppuEventAt = at;
    UpdateEventAt(k);
}
inline void SetApuEvent(CycleClock& k, uint64_t at) {
    k.apuEventAt = at;
    UpdateEventAt(k);
}
inline void SetBoardEvent(CycleClock& k, uint64_t at) {
    k.boardEventAt = at;
    UpdateEventAt(k);
}

// Catches up every unit whose event time has come (called by the CPU when master >= eventAt).
void RunClockEvents(Console& c);

// Sets the clock for the console's region and clears it; at power-up (not reset) the cycle
// counters start from zero too.
void ResetCycleClock(Console& c, bool powerUp);

}  // namespace quil
