// Comparing our instruction traces with nestest.log.
#pragma once

#include <string>
#include <vector>

namespace quil::test {

// Reads the first count lines of nestest.log (fewer when the file is shorter).
std::vector<std::string> ReadNestestLog(size_t count);

// Compares traces column by column on what nestest.log and our trace share: address and
// instruction bytes, A, X, Y, P, SP and CYC (not the disassembly nor the PPU column).
// Returns an empty string when they agree, else the first differing line pair.
std::string CompareTraces(const std::vector<std::string>& expected,
                          const std::vector<std::string>& actual);

}  // namespace quil::test
