// Keyboard keys as the settings store them: DirectInput scan codes (PC set-1 codes, with bit 7
// marking the extended keys such as the arrows). The host reports Linux evdev key codes (X11 and
// Wayland key codes are those plus 8); one table maps between the two.
#pragma once

#include <cstdint>

namespace quil {

// A few codes the program itself names.
inline constexpr uint8_t kScanEscape = 0x01;
inline constexpr uint8_t kScanUp = 0xC8;
inline constexpr uint8_t kScanLeft = 0xCB;
inline constexpr uint8_t kScanRight = 0xCD;
inline constexpr uint8_t kScanDown = 0xD0;

// The scan code of an evdev key code; 0 for a key without one.
uint8_t ScanCodeForEvdev(uint32_t evdevCode);
// The scan code of an X11 (or xkb) key code, which is the evdev code plus 8.
uint8_t ScanCodeForX11Keycode(uint32_t keycode);
// The evdev code of a scan code; 0 for a scan code no key produces.
uint32_t EvdevForScanCode(uint8_t scanCode);

}  // namespace quil
