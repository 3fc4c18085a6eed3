#include "input/input_mapping.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "input/input_devices.h"

namespace quil {
namespace {

constexpr uint16_t Pad(uint16_t element) {
    return kInputCodeController | element;
}

KeyboardState Keys(std::initializer_list<uint8_t> held) {
    KeyboardState k{};
    for (uint8_t s : held) k[s] = 0x80;
    return k;
}

TEST(Joypad, DefaultKeysMakeTheButtonByte) {
    const PortConfig p1 = DefaultPortConfig(0);
    struct Case {
        std::vector<uint8_t> keys;
        uint8_t byte;
    };
    const Case cases[] = {
        {{}, 0x00},
        {{33}, 0x01},        // F: A
        {{32}, 0x02},        // D: B
        {{30}, 0x04},        // A: Select
        {{31}, 0x08},        // S: Start
        {{200}, 0x10},       // Up
        {{208}, 0x20},       // Down
        {{203}, 0x40},       // Left
        {{205}, 0x80},       // Right
        {{203, 205}, 0xC0},  // Left and Right together are not filtered
        {{200, 208, 33}, 0x31},
    };
    for (const Case& c : cases) {
        KeyboardState k{};
        for (uint8_t s : c.keys) k[s] = 0x80;
        uint8_t turbo = kTurboStart;
        EXPECT_EQ(JoypadByte(p1, k, nullptr, turbo), c.byte) << int(c.byte);
    }
}

TEST(Joypad, TurboRunsTwoFramesOnTwoOff) {
    const PortConfig p1 = DefaultPortConfig(0);
    uint8_t turbo = kTurboStart;
    std::vector<int> a, b;
    for (int frame = 0; frame < 12; ++frame) {
        const uint8_t byte = JoypadByte(p1, Keys({19, 18}), nullptr, turbo);  // R and E held
        a.push_back(byte & 1);
        b.push_back((byte >> 1) & 1);
    }
    const std::vector<int> expected = {1, 0, 0, 1, 1, 0, 0, 1, 1, 0, 0, 1};
    EXPECT_EQ(a, expected);
    EXPECT_EQ(b, expected);

    // The turbo phase replaces the button: holding F and R gives A only in the on-phase.
    turbo = 0x02;  // phase 0 now
    EXPECT_EQ(JoypadByte(p1, Keys({33, 19}), nullptr, turbo), 0x00);
    EXPECT_EQ(turbo, 0x01);
    EXPECT_EQ(JoypadByte(p1, Keys({33, 19}), nullptr, turbo), 0x01);
    EXPECT_EQ(turbo, kTurboStart) << "reloaded when it reaches 0";
}

TEST(Joypad, TurboEntryOfZeroIsOff) {
    PortConfig p = DefaultPortConfig(0);
    p.inputCodes[kButtonTurboA] = 0;
    p.inputCodes[kButtonTurboB] = 0;
    KeyboardState k = Keys({33, 32});
    k[0] = 0x80;  // even if a key with scan code 0 were reported
    for (int frame = 0; frame < 4; ++frame) {
        uint8_t turbo = static_cast<uint8_t>(frame == 0 ? kTurboStart : 0x02);
        EXPECT_EQ(JoypadByte(p, k, nullptr, turbo), 0x03);
    }
}

TEST(Joypad, ControllerElementsFollowTheCodeTable) {
    ControllerState s;
    s.axes[kAxisX] = -2;
    s.axes[kAxisY] = 2;
    s.axes[kAxisZ] = 1;  // not beyond 1
    s.axes[kAxisRx] = 5;
    s.axes[kAxisRy] = -5;
    s.axes[kAxisRz] = 1000;
    s.axes[kSlider0] = -1;
    s.axes[kSlider1] = 1;
    s.buttons[3] = 0x80;
    s.buttons[4] = 0x7F;  // only bit 7 counts
    s.hats[1] = 9000;     // hat 1 right
    const KeyboardState none{};
    struct Case {
        uint16_t code;
        bool held;
    };
    const Case cases[] = {
        {Pad(3), true},
        {Pad(4), false},
        {Pad(31), false},
        {Pad(200), false},  // beyond the 32 buttons a controller reports
        {Pad(kElementXMinus), true},
        {Pad(kElementXPlus), false},
        {Pad(kElementYUp), false},
        {Pad(kElementYDown), true},
        {Pad(kElementZMinus), false},
        {Pad(kElementZPlus), false},
        {Pad(kElementRxPlus), true},
        {Pad(kElementRyMinus), true},
        {Pad(kElementRzPlus), true},
        {Pad(kElementRzMinus), false},
        {Pad(kElementSliderMinus), true},  // slider 0 below 0
        {Pad(kElementSliderPlus), false},
        {static_cast<uint16_t>(0x8000 | Pad(kElementSliderPlus)), true},  // slider 1
        {static_cast<uint16_t>(0x2000 | Pad(kElementHatRight)), true},    // hat 1
        {Pad(kElementHatRight), false},                                   // hat 0 centred
        {Pad(274), false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(InputCodePressed(c.code, none, &s), c.held) << std::hex << c.code;
        EXPECT_FALSE(InputCodePressed(c.code, none, nullptr))
            << std::hex << c.code << ": no controller, nothing held";
    }
}

TEST(Joypad, HatDiagonalsPressBothNeighbours) {
    struct Case {
        bool up, right, down, left;
        uint32_t angle;
        bool hatUp, hatRight, hatDown, hatLeft;
    };
    const Case cases[] = {
        {true, false, false, false, 0, true, false, false, false},
        {true, true, false, false, 4500, true, true, false, false},
        {false, true, false, false, 9000, false, true, false, false},
        {false, true, true, false, 13500, false, true, true, false},
        {false, false, true, false, 18000, false, false, true, false},
        {false, false, true, true, 22500, false, false, true, true},
        {false, false, false, true, 27000, false, false, false, true},
        {true, false, false, true, 31500, true, false, false, true},
        {false, false, false, false, kHatCentred, false, false, false, false},
        {true, false, true, false, kHatCentred, false, false, false, false},  // contradictory
    };
    const KeyboardState none{};
    for (const Case& c : cases) {
        const uint32_t angle = HatAngle(c.up, c.right, c.down, c.left);
        EXPECT_EQ(angle, c.angle);
        for (int hat = 0; hat < kControllerHats; ++hat) {
            ControllerState s;
            s.hats[hat] = angle;
            const uint16_t h = static_cast<uint16_t>(hat << 13);
            EXPECT_EQ(InputCodePressed(h | Pad(kElementHatUp), none, &s), c.hatUp) << angle;
            EXPECT_EQ(InputCodePressed(h | Pad(kElementHatRight), none, &s), c.hatRight) << angle;
            EXPECT_EQ(InputCodePressed(h | Pad(kElementHatDown), none, &s), c.hatDown) << angle;
            EXPECT_EQ(InputCodePressed(h | Pad(kElementHatLeft), none, &s), c.hatLeft) << angle;
        }
    }
    ControllerState s;
    s.hats[0] = 0x0000FFFF;  // centred by its low 16 bits
    EXPECT_FALSE(InputCodePressed(Pad(kElementHatUp), none, &s));
}

TEST(Joypad, DeadZoneIsFortyPercentEachSide) {
    struct Case {
        int32_t raw;
        int32_t reading;
    };
    const Case cases[] = {
        {0, 0},        {13106, 0},      {-13106, 0},  // 39.99 %: inside
        {13107, 0},                                   // 40 %: still inside
        {13500, 19},   {-13500, -19},                 // just past it
        {32767, 1000}, {-32768, -1000}, {-32767, -1000}, {22937, 500},
    };
    for (const Case& c : cases) EXPECT_EQ(AxisReading(c.raw), c.reading) << c.raw;

    // A stick resting within 40 % presses nothing; just past it presses the direction.
    const PortConfig automatic = [] {
        PortConfig p = DefaultPortConfig(0);
        p.inputCodes[kButtonLeft] = Pad(kElementXMinus);
        p.inputCodes[kButtonRight] = Pad(kElementXPlus);
        p.inputCodes[kButtonUp] = Pad(kElementYUp);
        p.inputCodes[kButtonDown] = Pad(kElementYDown);
        return p;
    }();
    ControllerState s;
    uint8_t turbo = kTurboStart;
    s.axes[kAxisX] = AxisReading(-13000);
    s.axes[kAxisY] = AxisReading(13000);
    EXPECT_EQ(JoypadByte(automatic, {}, &s, turbo), 0x00);
    s.axes[kAxisX] = AxisReading(-13500);
    s.axes[kAxisY] = AxisReading(-13500);
    EXPECT_EQ(JoypadByte(automatic, {}, &s, turbo), 0x50) << "Left and Up (Y below centre)";
}

// A render buffer of 32-bit pixels with one white pixel and everything else as given.
struct RenderBuffer {
    std::vector<uint32_t> pixels = std::vector<uint32_t>(256 * 240, 0x000000);
    const uint8_t* bytes() const { return reinterpret_cast<const uint8_t*>(pixels.data()); }
    void Set(int x, int line, uint32_t p) { pixels[line * 256 + x] = p; }
};

TEST(Zapper, BytesForTriggerAndLight) {
    RenderBuffer b;
    b.Set(100, 50 + 8, 0xFFFFFF);  // picture row 50 is render line 58
    b.Set(101, 50 + 8, 0xFEFFFF);  // nearly white: no light
    const std::array<int, 2> white{100, 50};
    const std::array<int, 2> nearly{101, 50};
    const std::array<int, 2> black{10, 10};
    EXPECT_EQ(ZapperByte(white, true, b.bytes(), 1024, 32), 0x50);
    EXPECT_EQ(ZapperByte(white, false, b.bytes(), 1024, 32), 0x40);
    EXPECT_EQ(ZapperByte(black, false, b.bytes(), 1024, 32), 0x48);
    EXPECT_EQ(ZapperByte(black, true, b.bytes(), 1024, 32), 0x58);
    EXPECT_EQ(ZapperByte(nearly, true, b.bytes(), 1024, 32), 0x58);
    EXPECT_EQ(ZapperByte(std::nullopt, true, b.bytes(), 1024, 32), 0x00) << "outside";
    b.Set(100, 50, 0xFFFFFF);
    b.Set(100, 58, 0);
    EXPECT_EQ(ZapperByte(white, true, b.bytes(), 1024, 32), 0x58) << "row y + 8, not y";
    EXPECT_EQ(ZapperByte(white, true, b.bytes(), 1024, 0), 0x58) << "depth 0 never sees light";
}

TEST(Zapper, LightTestPerDepth) {
    uint8_t row[8] = {};
    const uint16_t p15 = 0x7FFE, p16 = 0xFFDF, p15max = 0x7FFF;
    std::memcpy(row, &p15, 2);
    EXPECT_TRUE(PixelLit(row, 0, 15));
    EXPECT_FALSE(PixelLit(row, 0, 16));
    std::memcpy(row, &p16, 2);
    EXPECT_TRUE(PixelLit(row, 0, 16));
    std::memcpy(row, &p15max, 2);
    EXPECT_FALSE(PixelLit(row, 0, 15)) << "only the white the program writes";
    const uint8_t rgb[6] = {0xFF, 0xFF, 0xFF, 0xFF, 0xFE, 0xFF};
    EXPECT_TRUE(PixelLit(rgb, 0, 24));
    EXPECT_FALSE(PixelLit(rgb, 1, 24));
    const uint32_t x32[2] = {0x00FFFFFF, 0xFFFFFFFE};
    EXPECT_TRUE(PixelLit(reinterpret_cast<const uint8_t*>(x32), 0, 32));
    EXPECT_FALSE(PixelLit(reinterpret_cast<const uint8_t*>(x32), 1, 32));
    EXPECT_FALSE(PixelLit(rgb, 0, 8));
}

TEST(Zapper, AimComesFromTheSightsCentreScaledToThePicture) {
    struct Case {
        int cx, cy, w, h;
        bool inside;
        int x, y;
    };
    const Case cases[] = {
        {-16, -16, 256, 224, true, 0, 0},   // the sight's centre on the first pixel
        {-17, -16, 256, 224, false, 0, 0},  // just left of the picture
        {239, 207, 256, 224, true, 255, 223},
        {240, 207, 256, 224, false, 0, 0},   // x 256
        {239, 208, 256, 224, false, 0, 0},   // y 224
        {184, 84, 512, 448, true, 100, 50},  // scale 2: (200, 100) / 2
        {185, 85, 512, 448, true, 100, 50},
        {1153, 497, 1170, 1024, true, 255, 112},  // a full-screen picture 1170 x 1024
        {1154, 497, 1170, 1024, false, 0, 0},
    };
    for (const Case& c : cases) {
        const auto t = ZapperTarget(c.cx, c.cy, c.w, c.h);
        ASSERT_EQ(t.has_value(), c.inside) << c.cx << "," << c.cy;
        if (t) {
            EXPECT_EQ(*t, (std::array<int, 2>{c.x, c.y})) << c.cx << "," << c.cy;
        }
    }
    EXPECT_FALSE(ZapperTarget(0, 0, 0, 0)) << "no picture";
}

TEST(InputDevices, PortsReadKeysControllersAndTheZapper) {
    InputDevices input;
    std::array<PortConfig, 2> ports = {DefaultPortConfig(0), DefaultPortConfig(1)};
    ports[1].deviceType = kDeviceZapper;
    ports[0].controllerGuid[0] = 7;
    ports[0].inputCodes[kButtonSelect] = Pad(4);
    input.Configure(ports);
    bool attached = true;
    input.readController = [&](int port, const ControllerGuid& guid, ControllerState& out) {
        EXPECT_EQ(port, 0);
        EXPECT_EQ(guid[0], 7);
        out.buttons[4] = 0x80;
        return attached;
    };
    input.SetKey(33, true);
    EXPECT_EQ(input.ReadInputDevice(0), 0x05) << "F and the controller's button 4";
    input.SetKey(33, false);
    attached = false;
    EXPECT_EQ(input.ReadInputDevice(0), 0x00) << "the controller went away";

    RenderBuffer b;
    b.Set(100, 58, 0xFFFFFF);
    input.SetRenderBuffer(b.bytes(), 1024, 32);
    input.SetCursor(2 * 100 - 16, 2 * 50 - 16, 512, 448);
    input.SetTrigger(true);
    EXPECT_EQ(input.ReadInputDevice(1), 0x50);
    Console c;
    input.AttachZapper(c);
    ASSERT_NE(c.ports.sampleZapper, nullptr);
    EXPECT_EQ(c.ports.sampleZapper(c.ports.zapperContext), 0x50);
    input.SetCursorOutside();
    EXPECT_EQ(input.ReadInputDevice(1), 0x00);

    input.SetKey(203, true);
    input.ReleaseAllKeys();
    EXPECT_EQ(input.ReadInputDevice(0), 0x00);
    ports[1].deviceType = kDeviceDisconnected;
    input.Configure(ports);
    input.AttachZapper(c);
    EXPECT_EQ(c.ports.sampleZapper, nullptr);
    EXPECT_EQ(input.ReadInputDevice(1), 0x00);
}

}  // namespace
}  // namespace quil
