// Frame pacing to 60 (NTSC) or 50 (PAL) frames a second against a millisecond clock, with a
// reference time moved forward once a second and reset after a stall.
#pragma once

#include <cstdint>
#include <optional>

namespace quil {

struct Pacer {
    double framePeriodMs = 1000.0 / 60.0;
    double frameCount = 0;
    uint32_t referenceTime = 0;
    int32_t sleepParity = 0;
};

void StartPacing(Pacer& p, bool isPal, uint32_t now);
// Counts the frame and returns how long to sleep (0 = do not sleep).
uint32_t PacingSleep(Pacer& p, uint32_t now, bool limitFps);
// After the sleep: moves the reference once a second and returns the frame rate to report.
std::optional<double> PacingReport(Pacer& p, uint32_t now);

}  // namespace quil
