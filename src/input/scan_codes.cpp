#include "input/scan_codes.h"

#include <array>
#include <utility>

namespace quil {
namespace {

// Evdev codes 1-83 (Escape to keypad '.') are the set-1 scan codes themselves; the keys below are
// the rest: the second block of the PC keyboard, the extended (E0-prefixed) keys and the common
// media keys.
constexpr std::pair<uint16_t, uint8_t> kMoreKeys[] = {
    {86, 0x56},   // 102nd key (< > | on European keyboards)
    {87, 0x57},   // F11
    {88, 0x58},   // F12
    {89, 0x73},   // Ro (ABNT C1)
    {92, 0x79},   // Henkan (convert)
    {93, 0x70},   // Katakana/Hiragana (kana)
    {94, 0x7B},   // Muhenkan (no convert)
    {96, 0x9C},   // keypad Enter
    {97, 0x9D},   // right Ctrl
    {98, 0xB5},   // keypad /
    {99, 0xB7},   // SysRq / Print
    {100, 0xB8},  // right Alt
    {102, 0xC7},  // Home
    {103, 0xC8},  // Up
    {104, 0xC9},  // Page Up
    {105, 0xCB},  // Left
    {106, 0xCD},  // Right
    {107, 0xCF},  // End
    {108, 0xD0},  // Down
    {109, 0xD1},  // Page Down
    {110, 0xD2},  // Insert
    {111, 0xD3},  // Delete
    {113, 0xA0},  // Mute
    {114, 0xAE},  // Volume down
    {115, 0xB0},  // Volume up
    {116, 0xDE},  // Power
    {117, 0x8D},  // keypad =
    {119, 0xC5},  // Pause
    {121, 0xB3},  // keypad ,
    {124, 0x7D},  // Yen
    {125, 0xDB},  // left Windows / Super
    {126, 0xDC},  // right Windows / Super
    {127, 0xDD},  // Menu (applications)
    {128, 0xE8},  // Stop (browser)
    {140, 0xA1},  // Calculator
    {142, 0xDF},  // Sleep
    {143, 0xE3},  // Wake
    {155, 0xEC},  // Mail
    {156, 0xE6},  // Favourites
    {157, 0xEB},  // My computer
    {158, 0xEA},  // Back (browser)
    {159, 0xE9},  // Forward (browser)
    {163, 0x99},  // Next track
    {164, 0xA2},  // Play/Pause
    {165, 0x90},  // Previous track
    {166, 0xA4},  // Stop (media)
    {172, 0xB2},  // Home page
    {173, 0xE7},  // Refresh
    {183, 0x64},  // F13
    {184, 0x65},  // F14
    {185, 0x66},  // F15
    {217, 0xE5},  // Search
    {226, 0xED},  // Media select
};

constexpr uint32_t kDirectBlockEnd = 84;  // evdev 1-83 equal their scan codes
constexpr uint32_t kEvdevLimit = 256;

struct Tables {
    std::array<uint8_t, kEvdevLimit> toScan{};
    std::array<uint16_t, 256> toEvdev{};
};

constexpr Tables BuildTables() {
    Tables t;
    for (uint32_t code = 1; code < kDirectBlockEnd; ++code) {
        t.toScan[code] = static_cast<uint8_t>(code);
        t.toEvdev[code] = static_cast<uint16_t>(code);
    }
    for (const auto& [evdev, scan] : kMoreKeys) {
        t.toScan[evdev] = scan;
        t.toEvdev[scan] = evdev;
    }
    return t;
}

constexpr Tables kTables = BuildTables();

}  // namespace

uint8_t ScanCodeForEvdev(uint32_t evdevCode) {
    return evdevCode < kEvdevLimit ? kTables.toScan[evdevCode] : 0;
}

uint8_t ScanCodeForX11Keycode(uint32_t keycode) {
    return keycode >= 8 ? ScanCodeForEvdev(keycode - 8) : 0;
}

uint32_t EvdevForScanCode(uint8_t scanCode) {
    return kTables.toEvdev[scanCode];
}

}  // namespace quil
