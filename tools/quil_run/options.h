// Command-line options of quil-run, the headless runner.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace quil::run {

struct PeekRequest {
    uint16_t address = 0;
    uint32_t length = 1;
};

struct RunOptions {
    std::string file;
    uint32_t frames = 600;
    bool framesGiven = false;
    bool raw = false;                 // FILE is a flat 64 KB memory image loaded at $0000
    std::optional<uint16_t> startPc;  // instead of the reset vector
    std::string traceFile;            // empty: no trace
    uint64_t maxInstructions = 0;     // 0: no limit
    std::vector<PeekRequest> peeks;
    bool printPc = false;
    bool help = false;
};

// Fills options from argv. On failure returns false with a one-line message in error.
bool ParseOptions(int argc, const char* const* argv, RunOptions& options, std::string& error);

const char* UsageText();

}  // namespace quil::run
