// From host input to the console's controller bytes: the joypad mapping with turbo, the game
// controller element codes, and the Zapper with its light test. No device is read here; the
// callers hand in snapshots of the keyboard, the controller and the mouse.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "input/port_config.h"

namespace quil {

// 256 keys by scan code; bit 7 set = held.
using KeyboardState = std::array<uint8_t, 256>;

// Controller element codes (bits 0-11 of an input code with bit 12 set).
inline constexpr uint16_t kElementXMinus = 256;
inline constexpr uint16_t kElementXPlus = 257;
inline constexpr uint16_t kElementYUp = 258;  // Y below centre, shown as "Y Axis +"
inline constexpr uint16_t kElementYDown = 259;
inline constexpr uint16_t kElementSliderMinus = 260;  // slider number in bit 15
inline constexpr uint16_t kElementSliderPlus = 261;
inline constexpr uint16_t kElementHatLeft = 262;  // hat number in bits 13-14
inline constexpr uint16_t kElementHatRight = 263;
inline constexpr uint16_t kElementHatUp = 264;
inline constexpr uint16_t kElementHatDown = 265;
inline constexpr uint16_t kElementRxMinus = 266;
inline constexpr uint16_t kElementRxPlus = 267;
inline constexpr uint16_t kElementRyMinus = 268;
inline constexpr uint16_t kElementRyPlus = 269;
inline constexpr uint16_t kElementRzMinus = 270;
inline constexpr uint16_t kElementRzPlus = 271;
inline constexpr uint16_t kElementZMinus = 272;
inline constexpr uint16_t kElementZPlus = 273;

enum ControllerAxis : int { kAxisX, kAxisY, kAxisZ, kAxisRx, kAxisRy, kAxisRz, kSlider0, kSlider1 };
inline constexpr int kControllerAxes = 8;
inline constexpr int kControllerHats = 4;
inline constexpr int kControllerButtons = 32;
inline constexpr uint32_t kHatCentred = 0xFFFFFFFF;

// One reading of a game controller: axes from -1000 to 1000 with the dead zone applied, hats in
// hundredths of a degree clockwise from up (low 16 bits $FFFF = centred), buttons with bit 7 set
// while held.
struct ControllerState {
    std::array<int32_t, kControllerAxes> axes{};
    std::array<uint32_t, kControllerHats> hats{kHatCentred, kHatCentred, kHatCentred, kHatCentred};
    std::array<uint8_t, kControllerButtons> buttons{};
};

// Presence mask of a controller's elements: bit 0 X, 1 Y, 2 Z, 3 Rx, 4 Ry, 5 Rz, 6-7 the
// sliders, 8-11 hats 0-3.
inline constexpr uint32_t PresenceAxisBit(int axis) {
    return 1u << axis;
}
inline constexpr uint32_t PresenceHatBit(int hat) {
    return 1u << (8 + hat);
}

// Dead zone of 40 % of the range each side of centre: a reading inside it is centred, and the rest
// of the range is spread over 0 to 1000, so anything past the dead zone counts as pushed.
inline constexpr int32_t kDeadZone = 4000;  // in 1/10000 of the range
// A raw axis value from -32768 to 32767 as -1000 to 1000 after the dead zone.
int32_t AxisReading(int32_t raw);
// A hat given by its four directions as an angle (kHatCentred when none or contradictory).
uint32_t HatAngle(bool up, bool right, bool down, bool left);

// Whether one input code is held. A controller code reads as released when the port has no
// controller (controller = null).
bool InputCodePressed(uint16_t code, const KeyboardState& keys, const ControllerState* controller);

// The turbo phase of a port: starts at $99, shifted right once a frame and reloaded at 0, so its
// bit 0 runs 1, 0, 0, 1, 1, 0, 0, 1 and repeats: two frames on, two off.
inline constexpr uint8_t kTurboStart = 0x99;
inline uint8_t NextTurbo(uint8_t turbo) {
    turbo = static_cast<uint8_t>(turbo >> 1);
    return turbo ? turbo : kTurboStart;
}

// A joypad byte with held turbo buttons: each replaces its button (A or B) by the port's turbo
// phase; advances the port's turbo state.
uint8_t WithTurbo(uint8_t byte, bool turboA, bool turboB, uint8_t& turbo);

// The joypad byte of one frame (bit 0 A, 1 B, 2 Select, 3 Start, 4 Up, 5 Down, 6 Left, 7 Right);
// advances the port's turbo state. Opposite directions are not filtered.
uint8_t JoypadByte(const PortConfig& config, const KeyboardState& keys,
                   const ControllerState* controller, uint8_t& turbo);

// The Zapper.
inline constexpr int kGunSightHotSpot = 16;  // the 32x32 sight aims with its centre
// Where the gun points in picture coordinates (0-255, 0-223) from the cursor's position relative
// to the picture's top-left corner on screen and the picture's size there; none outside it.
std::optional<std::array<int, 2>> ZapperTarget(int cursorX, int cursorY, int pictureWidth,
                                               int pictureHeight);
// True when the pixel in a render buffer row is the brightest white of its depth: 15-bit $7FFE,
// 16-bit $FFDF, 24 and 32 bits red, green and blue 255. Other depths never see light.
bool PixelLit(const uint8_t* row, int x, int depth);
// The Zapper byte: $48, plus $10 with the trigger pulled, and bit 3 cleared when the aimed pixel
// (picture row y is render buffer row y + 8) is lit; 0 when not aiming at the picture.
uint8_t ZapperByte(std::optional<std::array<int, 2>> target, bool trigger,
                   const uint8_t* renderPixels, uint32_t pitch, int depth);

}  // namespace quil
