#include "cpu/cycle_cpu.h"

#include "cpu/cycle_access.h"
#include "cpu/cycle_opcodes.h"
#include "sound/cycle_apu.h"

namespace quil {

namespace cpu::cycle {

namespace {

constexpr uint16_t kNmiVector = 0xFFFA;
constexpr uint16_t kResetVector = 0xFFFC;
constexpr uint16_t kIrqVector = 0xFFFE;
constexpr uint16_t kOamData = 0x2004;

// DMA cycles: the CPU is halted, the DMA unit owns the bus. Interrupt sampling goes on.
inline uint8_t DmaRead(Console& c, uint16_t address) {
    BeginCycle(c);
    const uint8_t v = c.readHandlers[address](c, address);
    c.clock.openBus = v;
    EndCycle(c);
    return v;
}

inline void DmaWrite(Console& c, uint16_t address, uint8_t value) {
    BeginCycle(c);
    c.clock.openBus = value;
    c.writeHandlers[address](c, address, value);
    EndCycle(c);
}

// Get cycles (where DMA may read) are the first halves of APU cycles; the cycle about to run is
// cpuCycle + 1.
inline bool NextIsGetCycle(const CycleClock& k) {
    return ((k.cpuCycle + 1) & 1) == 0;
}

}  // namespace

// The halt cycle repeats the CPU's read (its value is lost); then each cycle either gets (a DMC
// sample byte, which goes first, or an OAM byte), puts (the OAM byte into $2004), or, when
// neither may act, reads the halted address again as an alignment or DMC dummy cycle. The two
// transfers overlap, each on the cycles it may use.
void ServeDma(Console& c, uint16_t haltedAddress) {
    CycleClock& k = c.clock;
    DmaRead(c, haltedAddress);
    bool dmcDummyDone = false;
    uint32_t oamCount = 0;
    bool oamLatched = false;
    uint8_t oamLatch = 0;
    while (k.dmaPending) {
        const bool get = NextIsGetCycle(k);
        if ((k.dmaPending & kDmaDmc) && dmcDummyDone && get) {
            const uint8_t v = DmaRead(c, k.dmcDmaAddress);
            k.dmaPending &= static_cast<uint8_t>(~kDmaDmc);
            ReceiveDmcSample(c, v);
            continue;
        }
        const bool dmcWaiting = (k.dmaPending & kDmaDmc) != 0;
        if ((k.dmaPending & kDmaOam) && get && !oamLatched) {
            oamLatch = DmaRead(c, static_cast<uint16_t>((k.oamDmaPage << 8) | oamCount));
            oamLatched = true;
        } else if ((k.dmaPending & kDmaOam) && !get && oamLatched) {
            DmaWrite(c, kOamData, oamLatch);
            oamLatched = false;
            if (++oamCount == 256) k.dmaPending &= static_cast<uint8_t>(~kDmaOam);
        } else {
            DmaRead(c, haltedAddress);
        }
        if (dmcWaiting) dmcDummyDone = true;
    }
}

void EnterInterrupt(Console& c, bool brk) {
    CpuState& r = c.cpu;
    CycleClock& k = c.clock;
    if (!brk) {
        DummyFetch(c);
        DummyFetch(c);
    }
    Push(c, static_cast<uint8_t>(r.PC >> 8));
    Push(c, static_cast<uint8_t>(r.PC));
    // The vector is chosen here: an NMI seen by now takes over, though P goes out as pushed
    // for the BRK or IRQ it interrupts.
    uint16_t vector = kIrqVector;
    if (k.nmiDetected) {
        k.nmiDetected = false;
        vector = kNmiVector;
    } else {
        k.irqLines &= static_cast<uint8_t>(~kIrqRequest);
    }
    Push(c, static_cast<uint8_t>((r.P & ~kFlagB) | kFlagU | (brk ? kFlagB : 0)));
    const uint8_t lo = Read(c, vector);
    r.P |= kFlagI;
    const uint8_t hi = Read(c, static_cast<uint16_t>(vector + 1));
    r.PC = static_cast<uint16_t>(lo | (hi << 8));
    // The first instruction of the handler always runs before another interrupt is taken.
    k.pollPrevious = false;
}

}  // namespace cpu::cycle

using namespace cpu::cycle;

void RunCycleInstruction(Console& c) {
    CycleClock& k = c.clock;
    if (k.interruptDue) {
        k.interruptDue = false;
        EnterInterrupt(c, false);
        return;
    }
    if (k.halted) [[unlikely]] {
        Read(c, static_cast<uint16_t>(c.cpu.PC));
        return;
    }
    kCycleOpcodeTable[Fetch(c)](c);
    k.interruptDue = k.pollPrevious;
}

void RunResetSequence(Console& c) {
    const uint16_t pc = static_cast<uint16_t>(c.cpu.PC);
    Read(c, pc);
    Read(c, pc);
    for (int i = 0; i < 3; ++i) ReadRam(c, 0x100u | static_cast<uint8_t>(c.cpu.S + 3 - i));
    Read(c, kResetVector);
    Read(c, static_cast<uint16_t>(kResetVector + 1));
    c.clock.interruptDue = false;
    c.clock.pollPrevious = c.clock.pollLast = false;
}

void WriteOamDma(Console& c, uint16_t, uint8_t value) {
    c.clock.oamDmaPage = value;
    c.clock.dmaPending |= kDmaOam;
}

}  // namespace quil
