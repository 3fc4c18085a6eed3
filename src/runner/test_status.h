// Result protocols of third-party test ROMs (blargg's): the status block at $6000 and the
// zero-page result bytes.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/console.h"

namespace quil::run {

struct TestResult {
    bool passed = false;
    int code = 0;      // 0 when passed ($6000) or 1 (zero page); the ROM's failure code otherwise
    std::string text;  // what the ROM says happened, on one line
};

// The $6000 block: valid once $6001-$6003 hold DE B0 61; $6000 is $80 while the test runs,
// $81 when it asks for a reset, and the final code after that (0 passed), with a NUL-terminated
// text from $6004.
enum class StatusBlock { kAbsent, kRunning, kResetRequested, kDone };
struct StatusReading {
    StatusBlock state = StatusBlock::kAbsent;
    TestResult result;  // when kDone
};
StatusReading ReadStatusBlock(const Console& c);

// The zero-page protocols, read once a ROM has had its frames: byte $F8 (or $F0 for the suites
// that use it) is 1 when every test passed and n when test n failed. $F8 is looked at first;
// a byte of 0, or above $3F (a variable of some other program), does not count. The text of a
// failure is the verdict line the ROM printed on screen, when there is one.
std::optional<TestResult> ReadZeroPageResult(const Console& c);

// "result: passed" or "result: failed <code>: <text>".
std::string FormatResult(const TestResult& result);

}  // namespace quil::run
