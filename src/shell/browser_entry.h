// One item of the ROM browser: a sub-folder or a cartridge file of the browser folder, with the
// facts the list shows (size, mapper, battery, board, region) and the order the list sorts by.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "shell/settings.h"

namespace quil {

struct BrowserEntry {
    std::string text;                  // the full file or folder name, as the list shows it
    bool folder = false;               // a sub-folder (or "..", the parent)
    std::array<uint8_t, 16> header{};  // the image's iNES header; zero for folders
    uint32_t imageSize = 0;            // bytes of the image; zero for folders
    bool operator==(const BrowserEntry&) const = default;
};

// iNES mapper number: (byte 6 >> 4) | (byte 7 & 0xF0), byte 7's nibble left out when any of
// its bits 1-3 is set.
uint32_t EntryMapper(const BrowserEntry& e);
bool EntryBattery(const BrowserEntry& e);           // header byte 6 bit 1
uint32_t EntrySizeKbit(const BrowserEntry& e);      // image size x 8 / 1024
uint32_t EntrySizeKb(const BrowserEntry& e);        // image size / 1024, the "Size" column
const char* EntryBoardName(const BrowserEntry& e);  // null when the mapper has no known board

// The list's order: folders before files (times the direction), folders by name; files by the
// sort column (name ignoring letter case, else size, mapper or battery). Negative, zero or
// positive; every result is multiplied by direction (+1 or -1).
int CompareBrowserEntries(const BrowserEntry& a, const BrowserEntry& b, BrowserSort column,
                          int direction);
// Sorts in that order; entries that compare equal keep their order.
void SortBrowserEntries(std::vector<BrowserEntry>& entries, BrowserSort column, int direction);

// The file-name tests of the browser: ".nes" or ".zip" at the end, ignoring letter case.
bool IsCartridgeFileName(const std::string& name);

}  // namespace quil
