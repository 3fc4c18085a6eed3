// Key names as the keyboard layout calls them ("A", "Left", "Space", "Right Shift"), for the
// input configuration's entry fields. Keys are given by their stored scan codes.
#pragma once

#include <cstdint>
#include <string>

namespace quil {

// The name in the layout of the running session: the X server's layout when the program runs
// on X11, otherwise the layout the environment names (XKB_DEFAULT_LAYOUT, else US English).
std::string KeyName(uint8_t scanCode);
// The name in a given layout ("us", "de", "fr"); also for tests.
std::string KeyNameInLayout(uint8_t scanCode, const std::string& layout);

}  // namespace quil
