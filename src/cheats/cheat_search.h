// The RAM search behind the "Cheat Search" window: two snapshots of the 2 KB console RAM and
// a list of candidate addresses narrowed by comparing the two, with an optional exact value.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace quil {

inline constexpr size_t kSearchRamSize = 2048;  // $0000-$07FF

// The order of the window's choices: "Search all addresses", then the drop-down's entries.
enum class SearchMode : uint8_t {
    kAll = 0,
    kChanged = 1,
    kNotChanged = 2,
    kDecreased = 3,
    kIncreased = 4,
};

struct CheatSearch {
    std::array<uint8_t, kSearchRamSize> current{};
    std::array<uint8_t, kSearchRamSize> previous{};
    // The addresses listed after the last search, ascending: the candidates of the next
    // comparison.
    std::vector<uint16_t> results;
};

// Zeroes both snapshots and empties the results.
void ClearSearch(CheatSearch& search);

// The value box's text as an unsigned decimal number (blanks around it allowed); none when it
// holds no number. Numbers too long to read come back as a value above 255, which no byte
// equals.
std::optional<uint32_t> ParseSearchValue(std::string_view text);

// One search: the current snapshot becomes the previous one and ram (2048 bytes, taken now)
// the current one. Then every address qualifies that holds value (when given) and, unless mode
// is kAll, was a result before and compares with its previous byte as the mode asks.
void RunSearch(CheatSearch& search, std::span<const uint8_t, kSearchRamSize> ram, SearchMode mode,
               std::optional<uint32_t> value);

}  // namespace quil
