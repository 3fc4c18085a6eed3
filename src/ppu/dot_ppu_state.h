// Where the cycle-accurate model's picture unit stands in its frame.
#pragma once

#include <cstdint>

namespace quil {

struct DotPpu {
    uint32_t line = 0;    // 0-239 visible, 240 idle, 241... VBL, the last one pre-render
    uint32_t dot = 0;     // 0-340: the next dot to run
    uint64_t master = 0;  // master time at which that dot ends
    bool oddFrame = false;
};

}  // namespace quil
