// A stand-in cartridge loader for quil-run: iNES images of mapper 0 (NROM) only, enough to run
// CPU traces until the full cartridge loader and board selection take over.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "core/console.h"

namespace quil::run {

// Takes the file's bytes, maps 16 or 32 KB of PRG into windows 4-7 and powers the console up.
// On failure returns false with a one-line reason in error; the console is then unchanged.
bool LoadNromImage(Console& c, std::vector<uint8_t> bytes, std::string& error);

}  // namespace quil::run
