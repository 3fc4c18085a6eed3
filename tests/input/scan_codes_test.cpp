#include "input/scan_codes.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

TEST(ScanCodes, EvdevKeysGiveTheirDirectInputCodes) {
    struct Key {
        uint32_t evdev;
        uint8_t scan;
        const char* name;
    };
    const Key keys[] = {
        {1, 0x01, "Escape"},
        {30, 30, "A"},
        {31, 31, "S"},
        {32, 32, "D"},
        {33, 33, "F"},
        {18, 18, "E"},
        {19, 19, "R"},
        {2, 0x02, "1"},
        {11, 0x0B, "0"},
        {41, 0x29, "`"},
        {28, 0x1C, "Enter"},
        {57, 0x39, "Space"},
        {83, 0x53, "keypad ."},
        {87, 0x57, "F11"},
        {88, 0x58, "F12"},
        {103, 0xC8, "Up"},
        {105, 0xCB, "Left"},
        {106, 0xCD, "Right"},
        {108, 0xD0, "Down"},
        {96, 0x9C, "keypad Enter"},
        {97, 0x9D, "right Ctrl"},
        {100, 0xB8, "right Alt"},
        {98, 0xB5, "keypad /"},
        {102, 0xC7, "Home"},
        {111, 0xD3, "Delete"},
        {119, 0xC5, "Pause"},
        {125, 0xDB, "left Super"},
        {84, 0, "no key"},
        {0, 0, "none"},
        {300, 0, "out of range"},
    };
    for (const Key& k : keys) {
        EXPECT_EQ(ScanCodeForEvdev(k.evdev), k.scan) << k.name;
        EXPECT_EQ(ScanCodeForX11Keycode(k.evdev + 8), k.scan) << k.name << " through X11";
        if (k.scan) {
            EXPECT_EQ(EvdevForScanCode(k.scan), k.evdev) << k.name << " back";
        }
    }
    EXPECT_EQ(ScanCodeForX11Keycode(3), 0) << "X11 key codes start at 8";
}

TEST(ScanCodes, EveryMappedKeyIsDistinctAndComesBack) {
    int mapped = 0;
    for (uint32_t evdev = 0; evdev < 256; ++evdev) {
        const uint8_t scan = ScanCodeForEvdev(evdev);
        if (!scan) continue;
        ++mapped;
        EXPECT_EQ(EvdevForScanCode(scan), evdev) << evdev;
    }
    EXPECT_GT(mapped, 120);
    // The extended keys carry bit 7, as their names are looked up by it.
    for (uint8_t scan : {kScanUp, kScanLeft, kScanRight, kScanDown}) EXPECT_TRUE(scan & 0x80);
}

}  // namespace
}  // namespace quil
