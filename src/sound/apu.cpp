#include "sound/apu.h"

// Placeholder until APU synthesis lands: silent.
namespace quil {

void WriteApuRegister(Console&, uint16_t, uint8_t) {}
uint8_t ReadApuStatus(Console&, uint16_t) {
    return 0;
}
void PowerUpApu(Console& c) {
    c.apu.state = ApuState{};
    c.apu.state.dmc.bitMask = 1;
}
void RenderAudioBlock(Console&, int16_t*, int, bool, bool, bool, const ChannelVolumes*) {}
void ClockQuarterFrame(Console&) {}
void ClockHalfFrame(Console&) {}

}  // namespace quil
