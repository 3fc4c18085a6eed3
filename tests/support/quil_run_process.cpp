#include "support/quil_run_process.h"

#include <sys/wait.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>

namespace quil::test {

RunResult RunQuilRun(const std::string& arguments, int timeoutSeconds) {
    const std::string timeout =
        timeoutSeconds > 0 ? "timeout " + std::to_string(timeoutSeconds) + " " : "";
    const std::string command = timeout + "'" + QUIL_RUN_PATH + "' " + arguments + " 2>&1";
    RunResult r;
    FILE* pipe = popen(command.c_str(), "r");
    if (!pipe) return r;
    std::array<char, 4096> buffer;
    size_t n;
    while ((n = fread(buffer.data(), 1, buffer.size(), pipe)) > 0)
        r.output.append(buffer.data(), n);
    const int status = pclose(pipe);
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return r;
}

std::string FrameHashLine(const std::string& output) {
    const size_t at = output.rfind("frame-hash: ");
    return at == std::string::npos ? "" : output.substr(at, output.find('\n', at) - at);
}

std::vector<int16_t> ReadWavSamples(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)),
                                     std::istreambuf_iterator<char>());
    constexpr size_t kHeader = 44;
    if (bytes.size() < kHeader || std::memcmp(bytes.data(), "RIFF", 4) != 0) return {};
    std::vector<int16_t> samples((bytes.size() - kHeader) / 2);
    std::memcpy(samples.data(), bytes.data() + kHeader, samples.size() * 2);
    return samples;
}

}  // namespace quil::test
