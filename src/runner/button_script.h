// Scripted controller input for headless runs: "FRAME:BUTTONS[,FRAME:BUTTONS...]".
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace quil::run {

// From the end of frame `frame` on, controller 1 holds `buttons` (padState bit order: A, B,
// Select, Start, Up, Down, Left, Right from bit 0).
struct ButtonEntry {
    uint64_t frame = 0;
    uint8_t buttons = 0;
};

// Parses e.g. "30:START,32:,90:A+RIGHT". Frame numbers must rise from entry to entry; button
// names are A B SELECT START UP DOWN LEFT RIGHT in any case, joined by '+'; an empty list
// releases everything. False with a one-line reason in error.
bool ParseButtonScript(std::string_view text, std::vector<ButtonEntry>& out, std::string& error);

// The buttons held after the end of frame `frame` (frames count from 1): those of the last
// entry at or before it, none before the first.
uint8_t ButtonsAfterFrame(const std::vector<ButtonEntry>& script, uint64_t frame);

}  // namespace quil::run
