// Running the quil-run program as automation does, and reading back the WAV files it writes.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace quil::test {

struct RunResult {
    int exitCode = -1;
    std::string output;  // stdout and stderr together
};

// Runs quil-run with the given (shell-quoted) arguments; with timeoutSeconds, a run still going
// after that long is ended (exit code 124).
RunResult RunQuilRun(const std::string& arguments, int timeoutSeconds = 0);

// The "frame-hash: ..." line of quil-run's output; empty when there is none.
std::string FrameHashLine(const std::string& output);

// The samples of a 16-bit PCM WAV file (all channels interleaved); empty when unreadable.
std::vector<int16_t> ReadWavSamples(const std::string& path);

}  // namespace quil::test
