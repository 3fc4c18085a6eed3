// The controller mapping of one console port, as the settings file stores it ("Input1",
// "Input2"): 40 bytes, little-endian, every byte belonging to a field, so decoding and encoding
// give back the same bytes.
#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace quil {

// Order of the ten input codes.
enum PortButton : int {
    kButtonLeft,
    kButtonRight,
    kButtonUp,
    kButtonDown,
    kButtonSelect,
    kButtonStart,
    kButtonB,
    kButtonA,
    kButtonTurboB,
    kButtonTurboA,
    kPortButtonCount
};

enum PortDevice : uint32_t { kDeviceDisconnected = 0, kDeviceJoypad = 1, kDeviceZapper = 2 };

// Bit 12 of an input code: set for a game-controller element, clear for a keyboard scan code.
inline constexpr uint16_t kInputCodeController = 0x1000;

struct PortConfig {
    std::array<uint16_t, kPortButtonCount> inputCodes{};  // offset 0
    uint32_t deviceType = kDeviceDisconnected;            // offset 20
    std::array<uint8_t, 16> controllerGuid{};             // offset 24; all zero = keyboard only
    bool operator==(const PortConfig&) const = default;
};

inline constexpr size_t kPortConfigSize = 40;

PortConfig DecodePortConfig(std::span<const uint8_t, kPortConfigSize> bytes);
std::array<uint8_t, kPortConfigSize> EncodePortConfig(const PortConfig& config);

// The keyboard layout of player 1 (port 0): arrows, A, S, D, F, E, R as DirectInput scan codes.
// Player 2 (port 1) gets no keys. Each entry keeps bits 13-15 and takes the key code in bits
// 0-11 with bit 12 cleared; the device type is left alone.
void SetDefaultKeys(PortConfig& config, int port);
// "Automatic configuration" for a game controller: the stick's X and Y axes for the directions,
// buttons 4 and 5 for Select and Start, 0 and 1 for B and A, 3 and 2 for Turbo B and Turbo A.
// Each entry keeps bits 13-15 and gets bit 12 set.
void SetControllerDefaults(PortConfig& config);
// The mapping a port has when the settings hold none: player 1 a joypad on the keyboard layout,
// player 2 disconnected.
PortConfig DefaultPortConfig(int port);

}  // namespace quil
