#include "input/port_config.h"

namespace quil {
namespace {

constexpr std::array<uint16_t, kPortButtonCount> kPlayer1Keys = {
    203, 205, 200, 208,  // cursor left, right, up, down
    30,  31,  32,  33,   // A, S, D, F: Select, Start, B, A
    18,  19,             // E, R: turbo B, turbo A
};

constexpr std::array<uint16_t, kPortButtonCount> kControllerLayout = {
    256, 257, 258, 259,  // X axis -, +; Y axis up, down
    4,   5,   0,   1,    // buttons: Select, Start, B, A
    3,   2,              // turbo B, turbo A
};

}  // namespace

PortConfig DecodePortConfig(std::span<const uint8_t, kPortConfigSize> b) {
    PortConfig c;
    for (int i = 0; i < kPortButtonCount; ++i)
        c.inputCodes[i] = static_cast<uint16_t>(b[2 * i] | b[2 * i + 1] << 8);
    c.deviceType = static_cast<uint32_t>(b[20]) | static_cast<uint32_t>(b[21]) << 8 |
                   static_cast<uint32_t>(b[22]) << 16 | static_cast<uint32_t>(b[23]) << 24;
    for (size_t i = 0; i < c.controllerGuid.size(); ++i) c.controllerGuid[i] = b[24 + i];
    return c;
}

std::array<uint8_t, kPortConfigSize> EncodePortConfig(const PortConfig& c) {
    std::array<uint8_t, kPortConfigSize> b{};
    for (int i = 0; i < kPortButtonCount; ++i) {
        b[2 * i] = static_cast<uint8_t>(c.inputCodes[i]);
        b[2 * i + 1] = static_cast<uint8_t>(c.inputCodes[i] >> 8);
    }
    for (int i = 0; i < 4; ++i) b[20 + i] = static_cast<uint8_t>(c.deviceType >> (8 * i));
    for (size_t i = 0; i < c.controllerGuid.size(); ++i) b[24 + i] = c.controllerGuid[i];
    return b;
}

void SetDefaultKeys(PortConfig& config, int port) {
    for (int i = 0; i < kPortButtonCount; ++i) {
        const uint16_t key = port == 0 ? kPlayer1Keys[i] : 0;
        const uint16_t kept = config.inputCodes[i] & 0xF000;
        config.inputCodes[i] = static_cast<uint16_t>((kept | key) & ~kInputCodeController);
    }
}

void SetControllerDefaults(PortConfig& config) {
    for (int i = 0; i < kPortButtonCount; ++i) {
        const uint16_t kept = config.inputCodes[i] & 0xE000;
        config.inputCodes[i] =
            static_cast<uint16_t>(kept | kInputCodeController | kControllerLayout[i]);
    }
}

PortConfig DefaultPortConfig(int port) {
    PortConfig c;
    c.deviceType = port == 0 ? kDeviceJoypad : kDeviceDisconnected;
    SetDefaultKeys(c, port);
    return c;
}

}  // namespace quil
