// The rows of the "Rom Information" dialog: the header facts of a cartridge.
#pragma once

#include <optional>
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

// The rows of a cartridge file (a .nes image, or a zip holding one), read as the loader reads
// it; none when the loader refuses the file.
std::optional<std::vector<RomInfoRow>> RomInfoRowsOfFile(const std::string& path);

}  // namespace quil
