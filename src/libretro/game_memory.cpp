#include "libretro/game_memory.h"

#include <span>

#include "core/battery_ram.h"

namespace quil::libretro {

namespace {

std::span<uint8_t> RegionOf(Console& c, unsigned id) {
    switch (id) {
        case RETRO_MEMORY_SAVE_RAM:
            if (!c.cart.loaded() || c.cart.nsfMode || !(c.cart.flags & kFlagBattery)) return {};
            return BatteryBackedRam(c);
        case RETRO_MEMORY_SYSTEM_RAM:
            return c.ram;
        default:
            return {};
    }
}

}  // namespace

void* MemoryData(Console& c, unsigned id) {
    const std::span<uint8_t> region = RegionOf(c, id);
    return region.empty() ? nullptr : region.data();
}

size_t MemorySize(Console& c, unsigned id) {
    return RegionOf(c, id).size();
}

void DeclareMemoryMap(const Frontend& f, Console& c) {
    static retro_memory_descriptor descriptors[2];
    descriptors[0] = {};
    descriptors[0].flags = RETRO_MEMDESC_SYSTEM_RAM;
    descriptors[0].ptr = c.ram.data();
    descriptors[0].start = 0x0000;
    descriptors[0].select = 0xE000;  // $0000-$1FFF, the 2 KB repeated four times
    descriptors[0].len = kRamSize;
    // The cartridge RAM at $6000: the first 8 KB of the board's own RAM when it has one.
    const bool boardRam = BoardRamBytes(c.cart) != 0;
    descriptors[1] = {};
    descriptors[1].flags = (c.cart.flags & kFlagBattery) ? RETRO_MEMDESC_SAVE_RAM : 0;
    descriptors[1].ptr = boardRam ? c.cart.boardRam.data() : c.cart.saveRam.data();
    descriptors[1].start = 0x6000;
    descriptors[1].select = 0xE000;
    descriptors[1].len = kWindowSize;
    retro_memory_map map{descriptors, c.cart.nsfMode ? 1u : 2u};
    Environment(f, RETRO_ENVIRONMENT_SET_MEMORY_MAPS, &map);
}

}  // namespace quil::libretro
