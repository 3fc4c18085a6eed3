#include "runner/test_status.h"

#include <cstdio>

#include "core/bus.h"
#include "runner/frame_report.h"

namespace quil::run {

namespace {

constexpr uint16_t kStatus = 0x6000;
constexpr uint16_t kText = 0x6004;
constexpr uint16_t kTextEnd = 0x8000;
constexpr uint8_t kMaxZeroPageCode = 0x3F;

// The ROM's text with its line breaks turned into "; " and surrounding blank lines dropped.
std::string ReadText(const Console& c) {
    std::string text;
    bool lineBreak = false;
    for (uint32_t a = kText; a < kTextEnd; ++a) {
        const uint8_t ch = PeekWindow(c, a);
        if (ch == 0) break;
        if (ch == '\n' || ch == '\r') {
            lineBreak = !text.empty();
            continue;
        }
        if (lineBreak) text += "; ";
        lineBreak = false;
        text += (ch >= 0x20 && ch < 0x7F) ? static_cast<char>(ch) : '?';
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

// The ROMs of the zero-page protocols also print their verdict ("FAILED: #3"); that line,
// trimmed, says more than the number alone.
std::string FailureLineOnScreen(const Console& c) {
    const std::string screen = ScreenText(c);
    for (size_t at = 0; at < screen.size();) {
        const size_t end = screen.find('\n', at);
        std::string line = screen.substr(at, end - at);
        at = end + 1;
        if (line.find("FAIL") == std::string::npos && line.find("Fail") == std::string::npos) {
            continue;
        }
        line.erase(0, line.find_first_not_of(' '));
        line.erase(line.find_last_not_of(' ') + 1);
        return line;
    }
    return {};
}

}  // namespace

StatusReading ReadStatusBlock(const Console& c) {
    StatusReading r;
    if (PeekWindow(c, 0x6001) != 0xDE || PeekWindow(c, 0x6002) != 0xB0 ||
        PeekWindow(c, 0x6003) != 0x61) {
        return r;
    }
    const uint8_t status = PeekWindow(c, kStatus);
    if (status == 0x80) {
        r.state = StatusBlock::kRunning;
    } else if (status == 0x81) {
        r.state = StatusBlock::kResetRequested;
    } else {
        r.state = StatusBlock::kDone;
        r.result.passed = status == 0;
        r.result.code = status;
        r.result.text = ReadText(c);
    }
    return r;
}

std::optional<TestResult> ReadZeroPageResult(const Console& c) {
    for (const uint16_t address : {uint16_t{0xF8}, uint16_t{0xF0}}) {
        const uint8_t value = c.ram[address];
        // Other programs keep their own variables there; a test number is small.
        if (value == 0 || value > kMaxZeroPageCode) continue;
        TestResult r;
        r.passed = value == 1;
        r.code = value;
        if (!r.passed) {
            const std::string line = FailureLineOnScreen(c);
            char text[48];
            std::snprintf(text, sizeof text, "zero-page $%02X = %d", address, value);
            r.text = line.empty() ? text : line;
        }
        return r;
    }
    return std::nullopt;
}

std::string FormatResult(const TestResult& result) {
    if (result.passed) return "result: passed";
    return "result: failed " + std::to_string(result.code) + ": " + result.text;
}

}  // namespace quil::run
