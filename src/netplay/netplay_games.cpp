#include "netplay/netplay_games.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <string_view>
#include <system_error>

#include "core/cartridge.h"
#include "platform/atomic_file.h"

namespace quil::netplay {

namespace fs = std::filesystem;

namespace {

// Bounds the walk: a folder tree deeper than this (or a link loop) is not followed further.
constexpr int kMaxDepth = 32;

bool SameIgnoringCase(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

// Files of a folder (sorted), then its sub-folders (sorted), depth first.
template <typename Visit>
bool Walk(const fs::path& folder, int depth, Visit& visit) {
    if (depth > kMaxDepth) return true;
    std::error_code ec;
    std::vector<fs::path> files, folders;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::error_code kind;
        if (it->is_directory(kind)) {
            if (!it->is_symlink(kind)) folders.push_back(it->path());
        } else if (it->is_regular_file(kind)) {
            files.push_back(it->path());
        }
    }
    std::sort(files.begin(), files.end());
    std::sort(folders.begin(), folders.end());
    for (const fs::path& f : files) {
        if (!visit(f)) return false;
    }
    for (const fs::path& d : folders) {
        if (!Walk(d, depth + 1, visit)) return false;
    }
    return true;
}

}  // namespace

std::vector<uint8_t> ScanGameList(const fs::path& folder) {
    std::vector<std::string> names;
    auto visit = [&](const fs::path& file) {
        uint32_t size = 0;
        uint8_t header[16];
        if (ProbeRomFile(file.string(), size, header)) names.push_back(file.filename().string());
        return true;
    };
    if (!folder.empty()) Walk(folder, 0, visit);
    std::sort(names.begin(), names.end());
    std::vector<uint8_t> packed;
    for (const std::string& n : names) {
        packed.insert(packed.end(), n.begin(), n.end());
        packed.push_back(0);
    }
    packed.push_back(0);
    return packed;
}

std::vector<uint8_t> BuildGameList(const fs::path& folder, const fs::path& home, bool& hasGames) {
    const fs::path cache = home / kNetplayCacheName;
    std::vector<uint8_t> list;
    std::error_code ec;
    const auto size = fs::file_size(cache, ec);
    if (!ec && size >= kNetplayCacheThreshold && size <= (64u << 20)) {
        if (std::FILE* f = std::fopen(cache.c_str(), "rb")) {
            list.resize(size);
            const bool read = std::fread(list.data(), 1, list.size(), f) == list.size();
            std::fclose(f);
            if (!read) list.clear();
        }
    }
    if (list.empty()) {
        list = ScanGameList(folder);
        if (list.size() > kNetplayCacheThreshold) {
            WriteFileAtomically(
                cache, std::string_view(reinterpret_cast<const char*>(list.data()), list.size()));
        }
    }
    hasGames = !list.empty() && list[0] != 0;
    return list;
}

void DeleteGameListCache(const fs::path& home) {
    std::error_code ec;
    fs::remove(home / kNetplayCacheName, ec);
}

bool GameListCacheExists(const fs::path& home) {
    std::error_code ec;
    return fs::exists(home / kNetplayCacheName, ec);
}

fs::path FindGameFile(const fs::path& folder, const std::string& game) {
    fs::path found;
    auto visit = [&](const fs::path& file) {
        if (SameIgnoringCase(file.filename().string(), game)) {
            found = file;
            return false;
        }
        return true;
    };
    if (!folder.empty() && !game.empty()) Walk(folder, 0, visit);
    return found;
}

}  // namespace quil::netplay
