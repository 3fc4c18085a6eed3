// The recent-files and recent-folders lists: newest first, at most kRecentCapacity entries.
#pragma once

#include <string>
#include <vector>

namespace quil {

// An entry equal to text (exactly) moves to the front when toFront is set and otherwise stays;
// a new one goes to the front (toFront) or the end, the oldest dropping out of a full list.
void RecentAdd(std::vector<std::string>& list, const std::string& text, bool toFront);

// The menu item text of an entry: "&<position + 1> <path>", with '&' in the path doubled so
// that it shows as itself.
std::string RecentMenuText(size_t position, const std::string& path);
// The path of a recent item's text (after its first blank, '&&' back to '&'); empty when the
// text has no blank.
std::string RecentMenuPath(const std::string& text);

}  // namespace quil
