// Reading back what a run printed into a temporary C stream.
#pragma once

#include <cstdio>
#include <string>

namespace quil::test {

// Everything written to f from its start; closes f.
std::string Drain(std::FILE* f);

}  // namespace quil::test
