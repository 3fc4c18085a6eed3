// The sound unit of the cycle-accurate model: clocked by the CPU, caught up by master time.
//
// What it models now: the scanline model's synthesis, its four blocks a frame rendered at the
// ends of lines 65, 130, 195 and 260 as the picture unit reaches them, and its registers. The
// frame counter's interrupt, $4017, the DMC's DMA and cycle-exact channel clocks are not
// modelled yet.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

struct FrameLoop;

// Power-up (powerUp) or reset of the unit's cycle state.
void ResetCycleApu(Console& c, bool powerUp);
// Runs the unit up to the clock's present and schedules its next event.
void CatchUpApu(Console& c);
// The byte a DMC DMA fetched for the sample buffer.
void ReceiveDmcSample(Console& c, uint8_t value);
// $4000-$4017 in the cycle-accurate model ($4014 and $4016 belong to others).
uint8_t ReadApuStatusCycle(Console& c, uint16_t address);
void WriteApuRegisterCycle(Console& c, uint16_t address, uint8_t value);
// Called by the picture unit at the end of each line: renders the frame's sound blocks into the
// running frame loop's sink.
void ApuLineEnded(Console& c, uint32_t line);

}  // namespace quil
