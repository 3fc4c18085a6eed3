#include "core/pacing.h"

#include <algorithm>

namespace quil {

void StartPacing(Pacer& p, bool isPal, uint32_t now) {
    p.framePeriodMs = 1000.0 / (isPal ? 50.0 : 60.0);
    p.frameCount = 0;
    p.referenceTime = now;
}

uint32_t PacingSleep(Pacer& p, uint32_t now, bool limitFps) {
    p.frameCount += 1;
    if (!limitFps) return 1;
    const double due = p.referenceTime + p.framePeriodMs * p.frameCount;
    // Alternating a minimum of 0 and 1 ms makes the thread yield at least every other frame.
    const int64_t wait =
        std::max<int64_t>(p.sleepParity, static_cast<int64_t>(due - static_cast<double>(now)) - 1);
    p.sleepParity = (p.sleepParity - 1) & 1;
    return (wait >= 1 && wait < 1000) ? static_cast<uint32_t>(wait) : 0;
}

std::optional<double> PacingReport(Pacer& p, uint32_t now) {
    const uint32_t elapsed = now - p.referenceTime;
    if (elapsed < 1000) return std::nullopt;
    if (elapsed >= 2000) {
        // After a pause or a stall start afresh rather than racing to catch up.
        p.referenceTime = now;
        p.frameCount = 0;
        return std::nullopt;
    }
    const double rate = p.frameCount / elapsed;
    p.referenceTime = now - (elapsed - 1000);
    p.frameCount = (elapsed - 1000) * rate;
    return rate * 1000.0;
}

}  // namespace quil
