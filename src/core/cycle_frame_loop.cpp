#include "core/cycle_frame_loop.h"

#include "core/bus.h"
#include "core/frame_loop.h"
#include "cpu/cycle_cpu.h"
#include "ppu/dot_ppu.h"
#include "sound/cycle_apu.h"

namespace quil {

namespace {

// Controller reads drive only the low bits; the rest of the byte is what was on the bus.
constexpr uint8_t kOpenBusBits = 0xE0;

uint8_t ReadController1Cycle(Console& c, uint16_t address) {
    return static_cast<uint8_t>((c.clock.openBus & kOpenBusBits) |
                                (ReadController1(c, address) & ~kOpenBusBits));
}

uint8_t ReadController2Cycle(Console& c, uint16_t address) {
    return static_cast<uint8_t>((c.clock.openBus & kOpenBusBits) |
                                (ReadController2(c, address) & ~kOpenBusBits));
}

void InstallCycleRegisterHandlers(Console& c) {
    for (uint32_t a = 0x2000; a < 0x4000; ++a) {
        c.readHandlers[a] = ReadPpuRegisterCycle;
        c.writeHandlers[a] = WritePpuRegisterCycle;
    }
    for (uint32_t a = 0x4000; a <= 0x4017; ++a) {
        c.readHandlers[a] = ReadNothing;
        c.writeHandlers[a] = WriteApuRegisterCycle;
    }
    c.writeHandlers[0x4014] = WriteOamDma;
    c.writeHandlers[0x4016] = WriteControllerStrobe;
    c.readHandlers[0x4015] = ReadApuStatusCycle;
    c.readHandlers[0x4016] = ReadController1Cycle;
    c.readHandlers[0x4017] = ReadController2Cycle;
}

}  // namespace

void InstallModelHandlers(Console& c) {
    if (c.model == TimingModel::kCycleAccurate) {
        InstallCycleRegisterHandlers(c);
    } else {
        InstallRegisterHandlers(c);
    }
}

void PowerUpCycleModel(Console& c, bool powerUp) {
    ResetCycleClock(c, powerUp);
    InstallModelHandlers(c);
    ResetDotPpu(c);
    ResetCycleApu(c, powerUp);
    RunResetSequence(c);
}

void RunCycleFrame(Console& c, FrameLoop& loop) {
    CycleClock& k = c.clock;
    c.runningLoop = &loop;
    k.frameDone = false;
    if (loop.beforeInstruction) {
        while (!k.frameDone && loop.beforeInstruction(c, loop.sliceContext)) {
            RunCycleInstruction(c);
        }
    } else {
        while (!k.frameDone) RunCycleInstruction(c);
    }
    c.runningLoop = nullptr;
}

}  // namespace quil
