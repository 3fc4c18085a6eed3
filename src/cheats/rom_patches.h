// Cheat hooks the console calls: ROM patches around PRG switches, RAM codes after CPU slices.
#pragma once

#include "core/console.h"

namespace quil {

// These act on c.cheats (nothing happens when it is null) and take its mutex.
//
// Lifts every applied Game Genie patch, newest first, writing back the byte each one replaced
// in the very memory it patched.
void RemoveRomPatches(Console& c);
// Puts every patch of the enabled Game Genie cheats into the PRG memory mapped now (after lifting
// any still applied, so a patch never lands on itself). An 8-letter code applies only where the
// mapped byte equals its compare value.
void ApplyRomPatches(Console& c);
// Stores the values of the enabled RAM cheats straight into memory (no write handlers run).
// Codes in windows without memory or with ROM behind them are skipped; $0800-$1FFF reach the
// mirrored console RAM.
void ApplyRamCheats(Console& c);

// The same two patch steps for a caller that already holds list.mutex.
void RemoveRomPatchesLocked(Console& c, CheatList& list);
void ApplyRomPatchesLocked(Console& c, CheatList& list);

// Switches PRG banks with the cheat patches lifted for the duration.
template <typename F>
void SwitchPrg(Console& c, F&& mapBanks) {
    RemoveRomPatches(c);
    mapBanks();
    ApplyRomPatches(c);
}

}  // namespace quil
