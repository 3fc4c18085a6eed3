#include "shell/artwork_lookup.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace quil {
namespace {

namespace fs = std::filesystem;

std::string Folded(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

}  // namespace

fs::path ArtworkFolder(const fs::path& home) {
    return home / "artwork";
}

std::string ArtworkFileName(const std::string& itemText) {
    const size_t dot = itemText.rfind('.');
    if (dot == std::string::npos) return {};
    return itemText.substr(0, dot) + ".jpg";
}

std::optional<fs::path> ArtworkIndex::Find(const std::string& itemText) {
    const std::string name = ArtworkFileName(itemText);
    if (name.empty()) return std::nullopt;
    if (!built_) {
        built_ = true;
        byName_.clear();
        std::error_code ec;
        // Files directly in the folder come before those of its sub-folders.
        std::vector<fs::path> deeper;
        for (fs::recursive_directory_iterator
                 it(folder_, fs::directory_options::skip_permission_denied, ec),
             end;
             !ec && it != end; it.increment(ec)) {
            std::error_code typeError;
            if (!it->is_regular_file(typeError)) continue;
            if (it.depth() == 0) {
                byName_.try_emplace(Folded(it->path().filename().string()), it->path());
            } else {
                deeper.push_back(it->path());
            }
        }
        for (const fs::path& p : deeper) byName_.try_emplace(Folded(p.filename().string()), p);
    }
    const auto it = byName_.find(Folded(name));
    if (it == byName_.end()) return std::nullopt;
    return it->second;
}

}  // namespace quil
