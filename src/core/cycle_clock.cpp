#include "core/cycle_clock.h"

#include "core/console.h"
#include "ppu/dot_ppu.h"
#include "sound/cycle_apu.h"

namespace quil {

void RunClockEvents(Console& c) {
    CycleClock& k = c.clock;
    if (k.master >= k.ppuEventAt) CatchUpPpu(c);
    if (k.master >= k.apuEventAt) CatchUpApu(c);
    // A board that asked for an event has its cycle hook; it looks at the clock itself.
    if (k.master >= k.boardEventAt) SetBoardEvent(k, kNoEvent);
}

void ResetCycleClock(Console& c, bool powerUp) {
    CycleClock& k = c.clock;
    const bool pal = c.cart.region == 1;
    const uint64_t master = powerUp ? 0 : k.master;
    const uint64_t cycle = powerUp ? 0 : k.cpuCycle;
    k = CycleClock{};
    k.master = master;
    k.cpuCycle = cycle;
    k.cpuDivider = pal ? 16 : 12;
    k.ppuDivider = pal ? 5 : 4;
}

}  // namespace quil
