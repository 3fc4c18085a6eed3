// Capturing one entry of a port's mapping: which host input is pressed (keyboard first, then
// the port's game controller), and the timing of a capture: ten seconds to press something, the
// countdown in the window title every half second, and in row mode (all ten entries in a row)
// waiting for the release so that one long press fills one entry only.
#pragma once

#include <cstdint>
#include <optional>

#include "input/input_mapping.h"

namespace quil {

inline constexpr int64_t kCaptureTimeoutMs = 10000;
inline constexpr int64_t kCaptureTitleIntervalMs = 500;
inline constexpr int kCaptureHoldPollMs = 2;  // poll interval while an input is held

// What a controller reported when the capture began. An axis resting away from centre (the
// triggers of many game pads rest at one end) counts only when it moves to the other side;
// otherwise such a controller would answer every capture at once.
struct ControllerRest {
    std::array<int32_t, kControllerAxes> axes{};
};
ControllerRest RestOf(const ControllerState& state);

// The first held input in this order: the lowest held scan code; then, with a controller,
// buttons 0-31, the hats present in presence (up, right, down, left by angle), the X and Y
// axes, X, Y and Z rotation, the Z axis and the two sliders. The result keeps bits 13-15 of
// oldCode, except that a hat puts its number into bits 13-14 and a slider its number into bit 15.
std::optional<uint16_t> FindHeldInput(const KeyboardState& keys, const ControllerState* controller,
                                      uint32_t presence, const ControllerRest& rest,
                                      uint16_t oldCode);

enum class CaptureMode { kSingle, kRow };
enum class CaptureStatus { kWaiting, kHolding, kDone, kTimedOut };

struct InputCapture {
    CaptureMode mode = CaptureMode::kSingle;
    int64_t startMs = 0;
    int64_t titleMs = 0;  // when the title was last set
    bool titleShown = false;
    CaptureStatus status = CaptureStatus::kWaiting;
    uint16_t found = 0;  // the input to assign once done
};

InputCapture StartCapture(CaptureMode mode, int64_t nowMs);
// One poll's outcome (none: nothing held). Single mode ends at the first input; row mode holds
// the last input found until nothing is held any more. Without an input for ten seconds the
// capture times out (a held input never does).
CaptureStatus StepCapture(InputCapture& capture, int64_t nowMs, std::optional<uint16_t> held);
// The whole seconds left to show in the title ("... 10 seconds" at first, never below 1), when
// the title is due (at the start and every half second); none otherwise.
std::optional<int> CaptureTitleDue(InputCapture& capture, int64_t nowMs);

}  // namespace quil
