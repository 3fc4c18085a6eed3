#include "input/input_mapping.h"

#include <cstring>

namespace quil {

int32_t AxisReading(int32_t raw) {
    // Symmetric around centre: -32768 and 32767 are both full deflection.
    const int32_t magnitude = raw < 0 ? (raw == -32768 ? 32767 : -raw) : raw;
    const int64_t inRange = int64_t{magnitude} * 10000 / 32767;  // 0-10000
    if (inRange <= kDeadZone) return 0;
    const int32_t value = static_cast<int32_t>((inRange - kDeadZone) * 1000 / (10000 - kDeadZone));
    return raw < 0 ? -value : value;
}

uint32_t HatAngle(bool up, bool right, bool down, bool left) {
    if (up && down) up = down = false;
    if (left && right) left = right = false;
    if (up) return right ? 4500 : left ? 31500 : 0;
    if (down) return right ? 13500 : left ? 22500 : 18000;
    if (right) return 9000;
    if (left) return 27000;
    return kHatCentred;
}

namespace {

bool HatPressed(uint32_t hat, uint16_t element) {
    if ((hat & 0xFFFF) == 0xFFFF) return false;
    switch (element) {
        case kElementHatLeft:
            return hat >= 22500 && hat <= 31500;
        case kElementHatRight:
            return hat >= 4500 && hat <= 13500;
        case kElementHatUp:
            return hat >= 31500 || hat <= 4500;
        case kElementHatDown:
            return hat >= 13500 && hat <= 22500;
        default:
            return false;
    }
}

}  // namespace

bool InputCodePressed(uint16_t code, const KeyboardState& keys, const ControllerState* controller) {
    if (!(code & kInputCodeController)) {
        const uint8_t scan = static_cast<uint8_t>(code);
        return scan != 0 && (keys[scan] & 0x80);
    }
    if (!controller) return false;
    const ControllerState& s = *controller;
    const uint16_t element = code & 0xFFF;
    if (element < 256) return element < kControllerButtons && (s.buttons[element] & 0x80);
    switch (element) {
        case kElementXMinus:
            return s.axes[kAxisX] < -1;
        case kElementXPlus:
            return s.axes[kAxisX] > 1;
        case kElementYUp:
            return s.axes[kAxisY] < -1;
        case kElementYDown:
            return s.axes[kAxisY] > 1;
        case kElementSliderMinus:
            return s.axes[kSlider0 + (code >> 15)] < 0;
        case kElementSliderPlus:
            return s.axes[kSlider0 + (code >> 15)] > 0;
        case kElementHatLeft:
        case kElementHatRight:
        case kElementHatUp:
        case kElementHatDown:
            return HatPressed(s.hats[(code >> 13) & 3], element);
        case kElementRxMinus:
            return s.axes[kAxisRx] < -1;
        case kElementRxPlus:
            return s.axes[kAxisRx] > 1;
        case kElementRyMinus:
            return s.axes[kAxisRy] < -1;
        case kElementRyPlus:
            return s.axes[kAxisRy] > 1;
        case kElementRzMinus:
            return s.axes[kAxisRz] < -1;
        case kElementRzPlus:
            return s.axes[kAxisRz] > 1;
        case kElementZMinus:
            return s.axes[kAxisZ] < -1;
        case kElementZPlus:
            return s.axes[kAxisZ] > 1;
        default:
            return false;
    }
}

uint8_t WithTurbo(uint8_t byte, bool turboA, bool turboB, uint8_t& turbo) {
    const uint8_t phase = turbo & 1;
    if (turboA) byte = static_cast<uint8_t>((byte & ~0x01) | phase);
    if (turboB) byte = static_cast<uint8_t>((byte & ~0x02) | phase << 1);
    turbo = NextTurbo(turbo);
    return byte;
}

uint8_t JoypadByte(const PortConfig& config, const KeyboardState& keys,
                   const ControllerState* controller, uint8_t& turbo) {
    std::array<bool, kPortButtonCount> held{};
    for (int i = 0; i < kPortButtonCount; ++i) {
        held[i] = InputCodePressed(config.inputCodes[i], keys, controller);
    }
    uint8_t byte = static_cast<uint8_t>(held[kButtonRight] << 7 | held[kButtonLeft] << 6 |
                                        held[kButtonDown] << 5 | held[kButtonUp] << 4 |
                                        held[kButtonStart] << 3 | held[kButtonSelect] << 2 |
                                        held[kButtonB] << 1 | held[kButtonA]);
    return WithTurbo(byte, config.inputCodes[kButtonTurboA] != 0 && held[kButtonTurboA],
                     config.inputCodes[kButtonTurboB] != 0 && held[kButtonTurboB], turbo);
}

std::optional<std::array<int, 2>> ZapperTarget(int cursorX, int cursorY, int pictureWidth,
                                               int pictureHeight) {
    if (pictureWidth <= 0 || pictureHeight <= 0) return std::nullopt;
    const int64_t ax = int64_t{cursorX} + kGunSightHotSpot;
    const int64_t ay = int64_t{cursorY} + kGunSightHotSpot;
    if (ax < 0 || ay < 0) return std::nullopt;
    const int64_t x = ax * 256 / pictureWidth;
    const int64_t y = ay * 224 / pictureHeight;
    if (x > 255 || y > 223) return std::nullopt;
    return std::array<int, 2>{static_cast<int>(x), static_cast<int>(y)};
}

bool PixelLit(const uint8_t* row, int x, int depth) {
    switch (depth) {
        case 15:
        case 16: {
            uint16_t p;
            std::memcpy(&p, row + 2 * x, 2);
            return p == (depth == 15 ? 0x7FFE : 0xFFDF);
        }
        case 24:
            return row[3 * x] == 0xFF && row[3 * x + 1] == 0xFF && row[3 * x + 2] == 0xFF;
        case 32: {
            uint32_t p;
            std::memcpy(&p, row + 4 * x, 4);
            return (p & 0xFFFFFF) == 0xFFFFFF;
        }
        default:
            return false;
    }
}

uint8_t ZapperByte(std::optional<std::array<int, 2>> target, bool trigger,
                   const uint8_t* renderPixels, uint32_t pitch, int depth) {
    if (!target) return 0;
    const auto [x, y] = *target;
    if (x < 0 || y < 0 || x > 255 || y > 223) return 0;
    uint8_t byte = trigger ? 0x58 : 0x48;
    if (renderPixels && PixelLit(renderPixels + static_cast<size_t>(y + 8) * pitch, x, depth)) {
        byte &= 0x50;
    }
    return byte;
}

}  // namespace quil
