// The recent-files and recent-folders lists: newest first, at most kRecentCapacity entries, and
// the texts of their menu items.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "shell/settings.h"

namespace quil {

// An entry equal to text (exactly, letter case included) moves to the front when toFront is set
// and otherwise stays; a new one goes to the front (toFront) or the end, the oldest dropping out
// of a full list.
void RecentAdd(std::vector<std::string>& list, std::string_view text, bool toFront,
               size_t capacity = kRecentCapacity);

// An opened file: its absolute path to the front of the recent files, its folder to the front
// of the recent folders.
void RecordOpenedFile(Settings& settings, const std::filesystem::path& file);

// The menu item text of an entry: "&<position + 1> <path>", with '&' in the path doubled so
// that it shows as itself.
std::string RecentMenuText(size_t position, std::string_view path);
// The path of a recent item's text (after its first blank, '&&' back to '&'); empty when the
// text has no blank.
std::string RecentMenuPath(const std::string& text);

}  // namespace quil
