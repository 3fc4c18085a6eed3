// The frontend's cheat list on the game's cheats. Each entry (by its index) holds one or more
// codes joined by '+', each read as Quil reads a cheat code: Game Genie letters, or raw RAM codes
// "AAAA-VV" (several joined by ';').
#pragma once

#include <string_view>
#include <vector>

#include "cheats/cheat_list.h"

namespace quil::libretro {

struct FrontendCheats {
    std::vector<std::vector<CheatEntry*>> byIndex;  // the game's cheats each entry added
};

// Replaces entry index by the codes (switched on or off). False when a code does not parse:
// the entry then holds none of its codes.
bool SetFrontendCheat(FrontendCheats& fc, CheatList& list, unsigned index, bool enabled,
                      std::string_view codes);
// Removes every cheat the frontend set.
void ResetFrontendCheats(FrontendCheats& fc, CheatList& list);

}  // namespace quil::libretro
