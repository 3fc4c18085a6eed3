#include "core/state_file.h"

namespace quil {

// State files are not written yet.
bool SaveStateFile(Console&, const std::string&) { return false; }
bool LoadStateFile(Console&, const std::string&) { return false; }

}  // namespace quil
