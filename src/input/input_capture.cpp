#include "input/input_capture.h"

#include <algorithm>

namespace quil {
namespace {

// Bits 13-15 of the old entry with a new code in bits 0-12.
uint16_t Keep(uint16_t oldCode, uint16_t code) {
    return static_cast<uint16_t>((oldCode & 0xE000) | code);
}

// An axis direction counts when the reading is past threshold that way and the axis did not
// rest there when the capture began.
bool AxisPushed(int32_t value, int32_t rest, int sign, int32_t threshold) {
    if (sign < 0) return value < -threshold && rest >= 0;
    return value > threshold && rest <= 0;
}

}  // namespace

ControllerRest RestOf(const ControllerState& state) {
    ControllerRest rest;
    rest.axes = state.axes;
    return rest;
}

std::optional<uint16_t> FindHeldInput(const KeyboardState& keys, const ControllerState* controller,
                                      uint32_t presence, const ControllerRest& rest,
                                      uint16_t oldCode) {
    for (int scan = 1; scan < 256; ++scan) {
        if (keys[scan] & 0x80) {
            return static_cast<uint16_t>(Keep(oldCode, static_cast<uint16_t>(scan)) &
                                         ~kInputCodeController);
        }
    }
    if (!controller) return std::nullopt;
    const ControllerState& s = *controller;
    const auto element = [&](uint16_t code) { return Keep(oldCode, kInputCodeController | code); };
    for (int b = 0; b < kControllerButtons; ++b) {
        if (s.buttons[b] & 0x80) return element(static_cast<uint16_t>(b));
    }
    for (int h = 0; h < kControllerHats; ++h) {
        const uint32_t angle = s.hats[h];
        if (!(presence & PresenceHatBit(h)) || (angle & 0xFFFF) == 0xFFFF) continue;
        uint16_t direction = kElementHatLeft;
        if (angle >= 31500 || angle <= 4500) {
            direction = kElementHatUp;
        } else if (angle <= 13500) {
            direction = kElementHatRight;
        } else if (angle <= 22500) {
            direction = kElementHatDown;
        }
        const uint16_t code = kInputCodeController | direction | static_cast<uint16_t>(h << 13);
        return static_cast<uint16_t>((oldCode & 0x8000) | code);
    }
    struct AxisCodes {
        int axis;
        uint16_t minus, plus;
        int32_t threshold;
    };
    static constexpr AxisCodes kAxes[] = {
        {kAxisX, kElementXMinus, kElementXPlus, 0},
        {kAxisY, kElementYUp, kElementYDown, 0},
        {kAxisRx, kElementRxMinus, kElementRxPlus, 1},
        {kAxisRy, kElementRyMinus, kElementRyPlus, 1},
        {kAxisRz, kElementRzMinus, kElementRzPlus, 1},
        {kAxisZ, kElementZMinus, kElementZPlus, 1},
    };
    for (const AxisCodes& a : kAxes) {
        const int32_t v = s.axes[a.axis];
        const int32_t r = rest.axes[a.axis];
        if (AxisPushed(v, r, -1, a.threshold)) return element(a.minus);
        if (AxisPushed(v, r, +1, a.threshold)) return element(a.plus);
    }
    for (int slider = 0; slider < 2; ++slider) {
        const int axis = kSlider0 + slider;
        if (!(presence & PresenceAxisBit(axis))) continue;
        const int32_t v = s.axes[axis];
        const int32_t r = rest.axes[axis];
        const uint16_t number = static_cast<uint16_t>(slider << 15);
        const uint16_t kept = oldCode & 0x6000;
        if (AxisPushed(v, r, -1, 1)) {
            return static_cast<uint16_t>(kept | number | kInputCodeController |
                                         kElementSliderMinus);
        }
        if (AxisPushed(v, r, +1, 1)) {
            return static_cast<uint16_t>(kept | number | kInputCodeController | kElementSliderPlus);
        }
    }
    return std::nullopt;
}

InputCapture StartCapture(CaptureMode mode, int64_t nowMs) {
    InputCapture c;
    c.mode = mode;
    c.startMs = nowMs;
    return c;
}

CaptureStatus StepCapture(InputCapture& c, int64_t nowMs, std::optional<uint16_t> held) {
    if (c.status == CaptureStatus::kDone || c.status == CaptureStatus::kTimedOut) return c.status;
    if (held) {
        c.found = *held;
        c.status = c.mode == CaptureMode::kSingle ? CaptureStatus::kDone : CaptureStatus::kHolding;
        return c.status;
    }
    if (c.status == CaptureStatus::kHolding) {
        c.status = CaptureStatus::kDone;  // released: the last input found is the one
        return c.status;
    }
    if (nowMs - c.startMs >= kCaptureTimeoutMs) c.status = CaptureStatus::kTimedOut;
    return c.status;
}

std::optional<int> CaptureTitleDue(InputCapture& c, int64_t nowMs) {
    if (c.titleShown && nowMs - c.titleMs < kCaptureTitleIntervalMs) return std::nullopt;
    c.titleShown = true;
    c.titleMs = nowMs;
    const int64_t left = (c.startMs + kCaptureTimeoutMs - nowMs) / 1000;
    return static_cast<int>(std::clamp<int64_t>(left, 1, kCaptureTimeoutMs / 1000));
}

}  // namespace quil
