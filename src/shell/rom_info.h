// The rows of the "Rom Information" dialog: the header facts of a cartridge.
#pragma once

#include <string>
#include <vector>

#include "core/cartridge_image.h"

namespace quil {

struct RomInfoRow {
    std::string attribute;  // "Mapper", "PRG Banks", ...
    std::string value;
};

// Mapper, PRG Banks, CHR Banks, Mirroring, Trainer, SRAM, EXVRAM, in that order.
std::vector<RomInfoRow> RomInfoRows(const CartridgeImage& cart);

}  // namespace quil
