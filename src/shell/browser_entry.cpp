#include "shell/browser_entry.h"

#include <algorithm>

#include "boards/board.h"
#include "core/image_file.h"

namespace quil {
namespace {

char FoldCase(char c) {
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

// Letters compare without their case; other bytes (UTF-8 sequences included) by value.
int CompareIgnoringCase(const std::string& a, const std::string& b) {
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto x = static_cast<unsigned char>(FoldCase(a[i]));
        const auto y = static_cast<unsigned char>(FoldCase(b[i]));
        if (x != y) return x < y ? -1 : 1;
    }
    if (a.size() == b.size()) return 0;
    return a.size() < b.size() ? -1 : 1;
}

int Difference(uint32_t a, uint32_t b) {
    return a == b ? 0 : (a < b ? -1 : 1);
}

}  // namespace

uint32_t EntryMapper(const BrowserEntry& e) {
    const uint8_t high = (e.header[7] & 0x0E) != 0 ? 0 : (e.header[7] & 0xF0);
    return static_cast<uint32_t>(high | (e.header[6] >> 4));
}

bool EntryBattery(const BrowserEntry& e) {
    return (e.header[6] & 0x02) != 0;
}

uint32_t EntrySizeKbit(const BrowserEntry& e) {
    return static_cast<uint32_t>(uint64_t{e.imageSize} * 8 / 1024);
}

uint32_t EntrySizeKb(const BrowserEntry& e) {
    return e.imageSize / 1024;
}

const char* EntryBoardName(const BrowserEntry& e) {
    return e.folder ? nullptr : BoardNameForMapper(EntryMapper(e));
}

int CompareBrowserEntries(const BrowserEntry& a, const BrowserEntry& b, BrowserSort column,
                          int direction) {
    int result = 0;
    if (a.folder && b.folder) {
        result = CompareIgnoringCase(a.text, b.text);
    } else if (a.folder != b.folder) {
        result = a.folder ? -1 : 1;
    } else {
        switch (column) {
            case kSortSize:
                result = Difference(a.imageSize, b.imageSize);
                break;
            case kSortMapper:
                result = Difference(EntryMapper(a), EntryMapper(b));
                break;
            case kSortBattery:
                result = Difference(EntryBattery(a), EntryBattery(b));
                break;
            case kSortName:
            default:
                result = CompareIgnoringCase(a.text, b.text);
                break;
        }
    }
    return result * direction;
}

void SortBrowserEntries(std::vector<BrowserEntry>& entries, BrowserSort column, int direction) {
    std::stable_sort(entries.begin(), entries.end(),
                     [column, direction](const BrowserEntry& a, const BrowserEntry& b) {
                         return CompareBrowserEntries(a, b, column, direction) < 0;
                     });
}

bool IsCartridgeFileName(const std::string& name) {
    return HasExtension(name, ".nes") || HasExtension(name, ".zip");
}

}  // namespace quil
