// Save states: the whole running console written to a file and read back.
#pragma once

#include <cstdint>
#include <string>

#include "core/console.h"

namespace quil {

// Writes a state file; false when the file could not be created. The file is replaced in one
// step, so a failed write leaves an older state of the same name as it was.
bool SaveStateFile(Console& c, const std::string& path);
// Restores a state file; false when it is missing or invalid (nothing is changed then).
bool LoadStateFile(Console& c, const std::string& path);

}  // namespace quil
