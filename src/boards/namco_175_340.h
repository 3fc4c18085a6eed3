// Namco 175 and 340 (mapper 210): the Namco 163's banking without its sound, its counter or its
// nametables from CHR ROM.
#pragma once

#include "core/console.h"

namespace quil {

void Namco175340PowerUp(Console& c);  // mapper 210

// Which chip the cartridge holds: submapper 2 is the 340, which switches mirroring with the
// top bits of the $E000 register; submapper 1 and headers that do not say are the 175, whose
// mirroring is wired on the board (the header's).
bool IsNamco340(const Console& c);

}  // namespace quil
