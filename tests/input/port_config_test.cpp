#include "input/port_config.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

TEST(PortConfig, DecodesAndEncodesEveryByteInPlace) {
    std::array<uint8_t, kPortConfigSize> bytes;
    for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<uint8_t>(0x11 * i + 7);
    const PortConfig c = DecodePortConfig(bytes);
    EXPECT_EQ(c.inputCodes[kButtonLeft], 0x1807);  // bytes 07 18, little-endian
    EXPECT_EQ(c.inputCodes[kButtonTurboA], static_cast<uint16_t>(bytes[18] | bytes[19] << 8));
    EXPECT_EQ(c.deviceType, static_cast<uint32_t>(bytes[20] | bytes[21] << 8 | bytes[22] << 16 |
                                                  static_cast<uint32_t>(bytes[23]) << 24));
    EXPECT_EQ(c.controllerGuid[0], bytes[24]);
    EXPECT_EQ(c.controllerGuid[15], bytes[39]);
    EXPECT_EQ(EncodePortConfig(c), bytes);
}

TEST(PortConfig, DefaultKeysKeepTheElementSelectorBits) {
    const std::array<uint16_t, kPortButtonCount> player1 = {203, 205, 200, 208, 30,
                                                            31,  32,  33,  18,  19};
    PortConfig c;
    c.inputCodes.fill(0xF123);  // controller element 0x123 of hat 3, slider 1
    c.deviceType = kDeviceZapper;
    SetDefaultKeys(c, 0);
    for (int i = 0; i < kPortButtonCount; ++i) EXPECT_EQ(c.inputCodes[i], 0xE000 | player1[i]) << i;
    EXPECT_EQ(c.deviceType, kDeviceZapper) << "the device is not the keys' business";
    SetDefaultKeys(c, 1);
    for (uint16_t code : c.inputCodes) EXPECT_EQ(code, 0xE000);

    const PortConfig p1 = DefaultPortConfig(0);
    const PortConfig p2 = DefaultPortConfig(1);
    EXPECT_EQ(p1.deviceType, kDeviceJoypad);
    EXPECT_EQ(p1.inputCodes, player1);
    EXPECT_EQ(p2.deviceType, kDeviceDisconnected);
    EXPECT_EQ(p2, PortConfig{});
}

}  // namespace
}  // namespace quil
