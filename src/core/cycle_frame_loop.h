// The frame scheduler of the cycle-accurate model, and its power-up.
#pragma once

#include "core/console.h"

namespace quil {

struct FrameLoop;

// Runs instructions until the picture unit has finished the visible picture (line 240 begins);
// the frame loop's host surface and sound sink serve as the frame's outputs.
void RunCycleFrame(Console& c, FrameLoop& loop);

// Puts the cycle-accurate model in place after the console's power-up or reset (PowerUp calls
// it): the clock, the register handlers of this model, the picture and sound units, and the
// CPU's seven-cycle reset sequence.
void PowerUpCycleModel(Console& c, bool powerUp);

// Installs the register handlers ($2000-$3FFF, $4000-$4017) of the console's timing model over
// what is there; for a state load that switches the model.
void InstallModelHandlers(Console& c);

}  // namespace quil
