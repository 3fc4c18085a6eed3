// The game's memory as the frontend sees it: the battery RAM it keeps in its save file, the
// console's work RAM, and the map of the CPU's address space that achievement systems read.
#pragma once

#include <cstddef>

#include "core/console.h"
#include "libretro/frontend.h"

namespace quil::libretro {

// RETRO_MEMORY_SAVE_RAM: the RAM the battery keeps, as Quil's battery file holds it (none
// without the header's battery bit or for an NSF file). RETRO_MEMORY_SYSTEM_RAM: the 2 KB of
// work RAM. Any other id: none.
void* MemoryData(Console& c, unsigned id);
size_t MemorySize(Console& c, unsigned id);

// Describes $0000-$1FFF (work RAM and its mirrors) and $6000-$7FFF (the cartridge RAM) to the
// frontend.
void DeclareMemoryMap(const Frontend& f, Console& c);

}  // namespace quil::libretro
