// The Konami scanline interrupt counter shared by the VRC2/VRC4 core, the VRC6 and the mapper 85
// board: three u32 fields (control, latch, counter) from a board-chosen offset of the register
// block.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

// Field offsets relative to the counter's base offset.
inline constexpr int kVrcIrqControl = 0;  // bit 0 enable after acknowledge, bit 1 enable
inline constexpr int kVrcIrqLatch = 4;
inline constexpr int kVrcIrqCounter = 8;

// One scanline: while enabled the counter counts up; the step that finds it at 256 or more
// raises the interrupt and reloads it from the latch.
void ClockVrcIrq(Console& c, int base);
// The control write: stores v and reloads the counter when v enables it.
void WriteVrcIrqControl(Console& c, int base, uint8_t v);
// The acknowledge write: the enable bit takes the value of the enable-after-acknowledge bit.
void AcknowledgeVrcIrq(Console& c, int base);

}  // namespace quil
