#include "shell/rom_info.h"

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

}  // namespace quil
