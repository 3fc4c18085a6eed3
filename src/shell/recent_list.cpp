#include "shell/recent_list.h"

#include <algorithm>

#include "shell/settings.h"

namespace quil {

void RecentAdd(std::vector<std::string>& list, const std::string& text, bool toFront) {
    const auto it = std::find(list.begin(), list.end(), text);
    if (it != list.end()) {
        if (toFront) std::rotate(list.begin(), it, it + 1);
        return;
    }
    if (list.size() >= kRecentCapacity) list.resize(kRecentCapacity - 1);
    if (toFront) {
        list.insert(list.begin(), text);
    } else {
        list.push_back(text);
    }
}

std::string RecentMenuText(size_t position, const std::string& path) {
    std::string text = "&" + std::to_string(position + 1) + " ";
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
