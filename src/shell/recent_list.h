// The two most-recently-used lists (files and folders), newest first, and the texts of their
// menu items.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/settings.h"

namespace quil {

// Adds a path to a list. An entry equal to it (exactly, letter case included) is moved to the
// front when toFront is set and otherwise left where it is. A new entry goes to the front
// (toFront) or to the end; a full list first loses its oldest (last) entry.
void RecentAdd(std::vector<std::string>& list, std::string_view text, bool toFront,
               size_t capacity = kRecentCapacity);

// An opened file: its path to the front of the recent files, its folder to the front of the
// recent folders.
void RecordOpenedFile(Settings& settings, const std::filesystem::path& file);

// The text of the menu item at a position (0 for the first): "&1 /path/game.nes".
std::string RecentMenuText(size_t position, std::string_view path);

}  // namespace quil
