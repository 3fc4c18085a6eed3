// The netplay game list: the cartridge files of the netplay ROM folder, offered to the other
// players by name, and the cache that spares rebuilding a long list.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace quil::netplay {

inline constexpr char kNetplayCacheName[] = "netplay.cache";
// Lists longer than this are cached; a cache file shorter than this is not used.
inline constexpr size_t kNetplayCacheThreshold = 16384;

// The bare names of every valid cartridge file under folder (sub-folders too), sorted by byte
// value, duplicates kept, each followed by a NUL, the whole followed by one more NUL. Unreadable
// folders are skipped.
std::vector<uint8_t> ScanGameList(const std::filesystem::path& folder);

// The list: the cache file in home when it is at least the threshold long, otherwise a new scan
// of folder, written to the cache when longer than the threshold. hasGames tells whether the
// list holds a name.
std::vector<uint8_t> BuildGameList(const std::filesystem::path& folder,
                                   const std::filesystem::path& home, bool& hasGames);

// Removes the cache file (no error when it does not exist).
void DeleteGameListCache(const std::filesystem::path& home);
bool GameListCacheExists(const std::filesystem::path& home);

// The first file under folder (in the order of a sorted walk, files of a folder before its
// sub-folders) whose name equals game ignoring letter case; empty when there is none.
std::filesystem::path FindGameFile(const std::filesystem::path& folder, const std::string& game);

}  // namespace quil::netplay
