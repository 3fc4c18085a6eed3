// The 256-entry opcode handler table of the CPU core.
#pragma once

#include <array>

#include "core/console.h"

namespace quil::cpu {

// A handler runs one instruction whose opcode byte has been fetched: it fetches its operands,
// does the work and adds its cycles.
using OpcodeHandler = void (*)(Console&);

extern const std::array<OpcodeHandler, 256> kOpcodeTable;

}  // namespace quil::cpu
