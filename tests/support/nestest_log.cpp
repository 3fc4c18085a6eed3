#include "support/nestest_log.h"

#include <fstream>

#include "support/test_consoles.h"

namespace quil::test {

namespace {

// Columns 0-13: "C000  4C F5 C5"; columns 48-72: "A:00 X:00 Y:00 P:24 SP:FD".
std::string Key(const std::string& line) {
    const size_t cyc = line.find("CYC:");
    if (line.size() < 73 || cyc == std::string::npos) return "malformed: " + line;
    return line.substr(0, 14) + "|" + line.substr(48, 25) + "|" + line.substr(cyc);
}

}  // namespace

std::vector<std::string> ReadNestestLog(size_t count) {
    std::ifstream in(SharedRomPath("cpu/nestest/nestest.log"));
    std::vector<std::string> lines;
    std::string line;
    while (lines.size() < count && std::getline(in, line)) {
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
    }
    return lines;
}

std::string CompareTraces(const std::vector<std::string>& expected,
                          const std::vector<std::string>& actual) {
    if (expected.size() != actual.size()) {
        return "line counts differ: " + std::to_string(expected.size()) + " vs " +
               std::to_string(actual.size());
    }
    for (size_t i = 0; i < expected.size(); ++i) {
        if (Key(expected[i]) != Key(actual[i])) {
            return "line " + std::to_string(i + 1) + ":\n  expected " + expected[i] +
                   "\n  actual   " + actual[i];
        }
    }
    return {};
}

}  // namespace quil::test
