#include "sound/cycle_apu.h"

#include "core/frame_loop.h"
#include "sound/apu.h"

namespace quil {

void ResetCycleApu(Console& c, bool) {
    SetApuEvent(c.clock, kNoEvent);
}

void CatchUpApu(Console& c) {
    SetApuEvent(c.clock, kNoEvent);
}

void ReceiveDmcSample(Console&, uint8_t) {}

uint8_t ReadApuStatusCycle(Console& c, uint16_t address) {
    return ReadApuStatus(c, address);
}

void WriteApuRegisterCycle(Console& c, uint16_t address, uint8_t value) {
    WriteApuRegister(c, address, value);
}

void ApuLineEnded(Console& c, uint32_t line) {
    if (c.runningLoop) RunSoundBlock(c, *c.runningLoop, line);
}

}  // namespace quil
