#include "cheats/cheat_search.h"

#include <algorithm>

namespace quil {

void ClearSearch(CheatSearch& search) {
    search.current.fill(0);
    search.previous.fill(0);
    search.results.clear();
}

std::optional<uint32_t> ParseSearchValue(std::string_view text) {
    const auto blank = [](char ch) { return ch == ' ' || ch == '\t'; };
    while (!text.empty() && blank(text.front())) text.remove_prefix(1);
    while (!text.empty() && blank(text.back())) text.remove_suffix(1);
    if (text.empty()) return std::nullopt;
    uint32_t value = 0;
    for (const char ch : text) {
        if (ch < '0' || ch > '9') return std::nullopt;
        value = std::min<uint32_t>(value * 10 + static_cast<uint32_t>(ch - '0'), 0x10000);
    }
    return value;
}

namespace {

bool Compares(SearchMode mode, uint8_t now, uint8_t before) {
    switch (mode) {
        case SearchMode::kChanged:
            return now != before;
        case SearchMode::kNotChanged:
            return now == before;
        case SearchMode::kDecreased:
            return now < before;
        case SearchMode::kIncreased:
            return now > before;
        case SearchMode::kAll:
            break;
    }
    return true;
}

}  // namespace

void RunSearch(CheatSearch& search, std::span<const uint8_t, kSearchRamSize> ram, SearchMode mode,
               std::optional<uint32_t> value) {
    search.previous = search.current;
    std::copy(ram.begin(), ram.end(), search.current.begin());
    std::vector<uint16_t> candidates;
    if (mode == SearchMode::kAll) {
        candidates.resize(kSearchRamSize);
        for (size_t a = 0; a < kSearchRamSize; ++a) candidates[a] = static_cast<uint16_t>(a);
    } else {
        candidates = std::move(search.results);
    }
    search.results.clear();
    search.results.reserve(candidates.size());
    for (const uint16_t a : candidates) {
        if (a >= kSearchRamSize) continue;
        const uint8_t now = search.current[a];
        if (value && *value != now) continue;
        if (!Compares(mode, now, search.previous[a])) continue;
        search.results.push_back(a);
    }
}

}  // namespace quil
