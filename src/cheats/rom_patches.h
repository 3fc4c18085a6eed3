// Cheat hooks the console calls: ROM patches around PRG switches, RAM codes after CPU slices.
#pragma once

#include "core/console.h"

namespace quil {

void RemoveRomPatches(Console& c);
void ApplyRomPatches(Console& c);
void ApplyRamCheats(Console& c);

// Switches PRG banks with the cheat patches lifted for the duration.
template <typename F>
void SwitchPrg(Console& c, F&& mapBanks) {
    RemoveRomPatches(c);
    mapBanks();
    ApplyRomPatches(c);
}

}  // namespace quil
