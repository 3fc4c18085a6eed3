// Listing the ROM browser's folder: one level of sub-folders and cartridge files, read from
// browser.cache while that still describes the folder, otherwise scanned (every cartridge file
// probed for its iNES header) and cached again.
#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "shell/browser_cache.h"
#include "shell/browser_entry.h"

namespace quil {

// The cache file in a home folder.
std::filesystem::path BrowserCachePath(const std::filesystem::path& home);

// The path of an item of a folder ("/roms" + "Game.nes" -> "/roms/Game.nes").
std::string BrowserItemPath(const std::string& folder, const std::string& name);
// The folder an item opens: ".." the parent of the folder (the folder itself at the root),
// anything else the sub-folder.
std::string BrowserFolderOf(const std::string& folder, const std::string& name);

// How many entries the folder listing returns, "." and ".." included; none when the folder
// cannot be listed.
std::optional<uint32_t> CountFolderEntries(const std::string& folder);

struct FolderScan {
    uint32_t entryCount = 0;  // every entry the listing returned
    std::vector<BrowserEntry> entries;
    bool complete = false;  // false when the folder could not be listed or the scan was cancelled
};
// One level, in listing order: every sub-folder but "." (so ".." leads to the parent) and
// every regular ".nes" or ".zip" file (letter case ignored) that carries an iNES header (a zip:
// its first such entry larger than 256 bytes). Stops early when cancel becomes true.
FolderScan ScanFolder(const std::string& folder, const std::atomic<bool>* cancel = nullptr);

// The items the cache holds when it describes this folder: the folder is the same (compared
// exactly) and the listing still has entryCount entries; each record's path is an item of the
// folder that still exists. None when any of that fails.
std::optional<std::vector<BrowserEntry>> EntriesFromCache(const BrowserCacheContents& cache,
                                                          const std::string& folder);
// The cache records of a scan.
BrowserCacheContents CacheOfScan(const std::string& folder, const FolderScan& scan);

struct BrowserListing {
    std::vector<BrowserEntry> entries;
    bool fromCache = false;
    bool complete = true;  // false when cancelled
};
// The folder's items from the cache file when it is usable; otherwise a scan, after which the
// cache file is written anew (or removed when the folder cannot be cached: a path longer than
// the record holds or not UTF-8). A damaged or unreadable cache is rebuilt without a word.
BrowserListing ListBrowserFolder(const std::filesystem::path& cacheFile, const std::string& folder,
                                 const std::atomic<bool>* cancel = nullptr);

}  // namespace quil
