#include "cheats/rom_patches.h"

namespace quil {

// The cheat engine is not attached yet: there is nothing to patch.
void RemoveRomPatches(Console&) {}
void ApplyRomPatches(Console&) {}
void ApplyRamCheats(Console&) {}

}  // namespace quil
