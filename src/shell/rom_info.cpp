#include "shell/rom_info.h"

#include <memory>

#include "core/cartridge.h"
#include "core/console.h"

namespace quil {

namespace {

std::string YesNo(bool yes) {
    return yes ? "Yes" : "No";
}

}  // namespace

std::vector<RomInfoRow> RomInfoRows(const CartridgeImage& cart) {
    return {
        {"Mapper", std::to_string(cart.mapper())},
        {"PRG Banks", std::to_string(cart.prgBanks)},
        {"CHR Banks", std::to_string(cart.chrBanks)},
        {"Mirroring", (cart.flags & kFlagVertical) ? "Vertical" : "Horizontal"},
        {"Trainer", YesNo(cart.flags & kFlagTrainer)},
        {"SRAM", YesNo(cart.flags & kFlagBattery)},
        {"EXVRAM", YesNo(cart.flags & kFlagFourScreen)},
    };
}

std::optional<std::vector<RomInfoRow>> RomInfoRowsOfFile(const std::string& path) {
    // A console of its own: the running game is not touched.
    auto console = std::make_unique<Console>();
    if (LoadCartridgeImage(*console, path, /*applyIps=*/false) != LoadResult::kLoaded) {
        UnloadCartridgeImage(*console);
        return std::nullopt;
    }
    auto rows = RomInfoRows(console->cart);
    UnloadCartridgeImage(*console);
    return rows;
}

}  // namespace quil
