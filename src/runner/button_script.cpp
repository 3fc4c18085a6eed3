#include "runner/button_script.h"

#include <algorithm>
#include <cctype>
#include <charconv>

namespace quil::run {

namespace {

bool ButtonBit(std::string_view name, uint8_t& bit) {
    static constexpr std::string_view kNames[8] = {"A",  "B",    "SELECT", "START",
                                                   "UP", "DOWN", "LEFT",   "RIGHT"};
    for (int i = 0; i < 8; ++i) {
        const std::string_view n = kNames[i];
        if (n.size() == name.size() &&
            std::equal(n.begin(), n.end(), name.begin(), [](char a, char b) {
                return a == std::toupper(static_cast<unsigned char>(b));
            })) {
            bit = static_cast<uint8_t>(1u << i);
            return true;
        }
    }
    return false;
}

}  // namespace

bool ParseButtonScript(std::string_view text, std::vector<ButtonEntry>& out, std::string& error) {
    out.clear();
    if (text.empty()) {
        error = "empty button list";
        return false;
    }
    while (true) {
        const size_t comma = text.find(',');
        const std::string_view entry = text.substr(0, comma);
        const size_t colon = entry.find(':');
        ButtonEntry e;
        const std::string_view frame = entry.substr(0, colon);
        const auto [end, ec] = std::from_chars(frame.data(), frame.data() + frame.size(), e.frame);
        if (colon == std::string_view::npos || frame.empty() || ec != std::errc() ||
            end != frame.data() + frame.size()) {
            error = "button entry is not FRAME:BUTTONS: " + std::string(entry);
            return false;
        }
        std::string_view names = entry.substr(colon + 1);
        while (!names.empty()) {
            const size_t plus = names.find('+');
            uint8_t bit = 0;
            if (!ButtonBit(names.substr(0, plus), bit)) {
                error = "unknown button: " + std::string(names.substr(0, plus));
                return false;
            }
            e.buttons |= bit;
            if (plus == std::string_view::npos) break;
            names.remove_prefix(plus + 1);
            if (names.empty()) {
                error = "button entry ends with '+': " + std::string(entry);
                return false;
            }
        }
        if (!out.empty() && e.frame <= out.back().frame) {
            error = "button entries must have rising frame numbers: " + std::string(entry);
            return false;
        }
        out.push_back(e);
        if (comma == std::string_view::npos) break;
        text.remove_prefix(comma + 1);
    }
    return true;
}

uint8_t ButtonsAfterFrame(const std::vector<ButtonEntry>& script, uint64_t frame) {
    uint8_t buttons = 0;
    for (const ButtonEntry& e : script) {
        if (e.frame > frame) break;
        buttons = e.buttons;
    }
    return buttons;
}

}  // namespace quil::run
