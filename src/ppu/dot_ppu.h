// The picture unit of the cycle-accurate model, clocked by master time.
//
// It shares the scanline model's registers and memories (PpuState, the page tables, the frame
// buffer and its host conversion) and keeps only its position in the frame here. It runs by
// catch-up: CatchUpPpu runs every dot up to the clock's present and asks the clock to wake it at
// its next event (the VBL flag, the end of a line); every register access catches it up first.
//
// What it models now: frame timing (341 dots, 262 or 312 lines, the skipped dot of odd NTSC
// frames with rendering on), the VBL flag set at line 241 dot 1 and cleared with sprite 0 hit and
// overflow at dot 1 of the pre-render line, NMI as a level the CPU samples. Each visible line is
// drawn whole at its end by the scanline renderer, and the board's line hook runs at the start
// of each line (a tenth into it for boards that watch pattern fetches).
#pragma once

#include <cstdint>

#include "core/console.h"
#include "ppu/dot_ppu_state.h"

namespace quil {

// Positions the unit at the top of a frame (power-up and reset).
void ResetDotPpu(Console& c);
// Runs every dot that ends at or before the clock's master time.
void CatchUpPpu(Console& c);
// $2000-$3FFF in the cycle-accurate model.
uint8_t ReadPpuRegisterCycle(Console& c, uint16_t address);
void WritePpuRegisterCycle(Console& c, uint16_t address, uint8_t value);
// The lines of a frame for the console's region.
inline uint32_t LinesPerFrame(const Console& c) {
    return c.isPal ? 312 : 262;
}

}  // namespace quil
