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
// The frame loop calls it four times a frame (184, 184, 184, 183 samples NTSC; 220, 220, 220,
// 222 PAL), each time followed by ClockQuarterFrame, and by ClockHalfFrame after the first and
// third block. volumes (null: unity, no clipping pass) is read once per block.
// expansion holds the ExpansionChip bits of the chips present; each renders only when set.
void RenderAudioBlock(Console& c, int16_t* out, int count, bool isPal, bool stereo,
                      uint8_t expansion, const ChannelVolumes* volumes);
// Envelopes and the triangle's linear counter.
void ClockQuarterFrame(Console& c);
// Length counters and sweeps.
void ClockHalfFrame(Console& c);

// The pulse channel's register write (reg 0-3) and envelope step, shared with the MMC5 pulses.
void WritePulseRegister(PulseChannel& p, int reg, uint8_t value);
void ClockPulseEnvelope(PulseChannel& p);

}  // namespace quil
