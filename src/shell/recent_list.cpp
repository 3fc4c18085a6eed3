#include "shell/recent_list.h"

#include <algorithm>

namespace quil {

void RecentAdd(std::vector<std::string>& list, std::string_view text, bool toFront,
               size_t capacity) {
    if (capacity == 0) return;
    const auto found = std::find(list.begin(), list.end(), text);
    if (found != list.end()) {
        if (toFront) std::rotate(list.begin(), found, found + 1);
        return;
    }
    // A list loaded from a damaged file may hold more than it should.
    while (list.size() >= capacity) list.pop_back();
    if (toFront) {
        list.insert(list.begin(), std::string(text));
    } else {
        list.emplace_back(text);
    }
}

void RecordOpenedFile(Settings& settings, const std::filesystem::path& file) {
    std::error_code ec;
    std::filesystem::path absolute = std::filesystem::absolute(file, ec);
    if (ec) absolute = file;
    absolute = absolute.lexically_normal();
    RecentAdd(settings.recentFiles, absolute.string(), true);
    RecentAdd(settings.recentDirs, absolute.parent_path().string(), true);
}

std::string RecentMenuText(size_t position, std::string_view path) {
    // Appended piece by piece: GCC 12 warns (-Wrestrict) about "&" + std::string in Release.
    std::string text = "&";
    text += std::to_string(position + 1);
    text += ' ';
    for (char c : path) {
        if (c == '&') text += '&';
        text += c;
    }
    return text;
}

std::string RecentMenuPath(const std::string& text) {
    const size_t blank = text.find(' ');
    if (blank == std::string::npos) return {};
    std::string path;
    for (size_t i = blank + 1; i < text.size(); ++i) {
        path += text[i];
        if (text[i] == '&' && i + 1 < text.size() && text[i + 1] == '&') ++i;
    }
    return path;
}

}  // namespace quil
