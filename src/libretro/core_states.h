// States for the frontend (its save states, rewind, run-ahead and netplay): Quil's own state
// format, written straight into the frontend's buffer, followed by one added section of the
// core's own ("QIMG": a CRC-32 of the cartridge image) so that a state of another game is
// refused. An NSF file has no states.
//
// The size is taken once the game is powered up and stays fixed for the game; a state of any
// other size is refused.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/console.h"

namespace quil::libretro {

struct StateIdentity {
    uint32_t size = 0;      // whole state, added section included; 0 = no states
    uint32_t imageCrc = 0;  // CRC-32 of the cartridge image
};

// Measures the state of the console as it stands (call after the power-up).
StateIdentity IdentifyStates(Console& c);

bool SaveCoreState(Console& c, const StateIdentity& id, void* data, size_t size);
// Refuses (changing nothing) a state of another size or game, or one the state reader refuses.
bool LoadCoreState(Console& c, const StateIdentity& id, const void* data, size_t size);

}  // namespace quil::libretro
