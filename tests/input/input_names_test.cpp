// The names the input configuration shows for stored entries.
#include "input/input_names.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

TEST(InputNames, EveryStoredCodeShowsItsName) {
    const KeyNameLookup keys = [](uint8_t scan) { return "key " + std::to_string(scan); };
    const struct {
        uint16_t code;
        const char* name;
    } cases[] = {
        {0x0000, ""},  // no key assigned
        {30, "key 30"},
        {0xE000 | 203, "key 203"},  // bits 13-15 do not change the key
        {0x1000, "Button 0"},
        {0x1000 | 31, "Button 31"},
        {0x1000 | 255, "Button 255"},
        {0x1000 | 256, "X Axis -"},
        {0x1000 | 257, "X Axis +"},
        {0x1000 | 258, "Y Axis +"},
        {0x1000 | 259, "Y Axis -"},
        {0x1000 | 260, "Slider0 -"},
        {0x9000 | 261, "Slider1 +"},
        {0x1000 | 262, "Pov0 Left"},
        {0x3000 | 263, "Pov1 Right"},
        {0x5000 | 264, "Pov2 Up"},
        {0x7000 | 265, "Pov3 Down"},
        {0x1000 | 266, "X Rotation -"},
        {0x1000 | 267, "X Rotation +"},
        {0x1000 | 268, "Y Rotation -"},
        {0x1000 | 269, "Y Rotation +"},
        {0x1000 | 270, "Z Rotation -"},
        {0x1000 | 271, "Z Rotation +"},
        {0x1000 | 272, "Z Axis -"},
        {0x1000 | 273, "Z Axis +"},
        {0x1000 | 274, "Button 274"},
        {0x1FFF, "Button 4095"},
    };
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.code);
        EXPECT_EQ(InputEntryName(tc.code, keys), tc.name);
    }
}

}  // namespace
}  // namespace quil
