// APU synthesis: register writes, block rendering, frame-sequencer clocks.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

void WriteApuRegister(Console& c, uint16_t address, uint8_t value);
uint8_t ReadApuStatus(Console& c, uint16_t address);
// Clears the whole ApuState (power-up) and sets the DMC bit mask to 1.
void PowerUpApu(Console& c);
// Renders count (<= 256) samples: count int16 values (mono) or count left/right pairs (stereo).
void RenderAudioBlock(Console& c, int16_t* out, int count, bool isPal, bool stereo, bool withVrc6,
                      const ChannelVolumes* volumes);
void ClockQuarterFrame(Console& c);
void ClockHalfFrame(Console& c);

}  // namespace quil
