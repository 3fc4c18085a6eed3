// The names the input configuration shows for the ten entries of a port: a keyboard entry is
// named by the host (the caller passes the lookup), a game-controller element by a fixed text.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

namespace quil {

// The text of a controller element code (bits 0-11; the hat number in bits 13-14 and the slider
// number in bit 15): "Button %i" below 256 and above 273, "X Axis -", "Pov%i Up", "Slider%i +"...
std::string ControllerElementName(uint16_t code);

// The name of a scan code (bit 7 marks an extended key) as the keyboard layout calls it.
using KeyNameLookup = std::function<std::string(uint8_t scanCode)>;

// The name of any input code: a controller element's text, or the key's name from keyName
// (empty for scan code 0, the unassigned key).
std::string InputEntryName(uint16_t code, const KeyNameLookup& keyName);

}  // namespace quil
