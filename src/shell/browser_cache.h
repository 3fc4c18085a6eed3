// browser.cache in the home folder: the last scanned browser folder's items, so that a large
// folder opens without reading every file again. Little-endian:
//   header (536 bytes): magic 0x0894EA48, header size 536, the folder listing's entry count
//   ("." and ".." included), the record count, the folder as 260 UTF-16 units, zero-filled;
//   records (540 bytes each): the item's full path as 260 UTF-16 units, zero-filled, its first
//   16 iNES header bytes and its image size (both zero for folders).
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace quil {

inline constexpr uint32_t kBrowserCacheMagic = 0x0894EA48;
inline constexpr uint32_t kBrowserCacheHeaderSize = 536;
inline constexpr uint32_t kBrowserCacheRecordSize = 540;
// A stored path holds at most 259 UTF-16 units and its terminating zero.
inline constexpr size_t kBrowserCachePathUnits = 260;

struct BrowserCacheRecord {
    std::string path;  // UTF-8
    std::array<uint8_t, 16> header{};
    uint32_t imageSize = 0;
    bool operator==(const BrowserCacheRecord&) const = default;
};

struct BrowserCacheContents {
    std::string folder;  // UTF-8
    uint32_t entryCount = 0;
    std::vector<BrowserCacheRecord> records;
    bool operator==(const BrowserCacheContents&) const = default;
};

// The file's bytes; none when the folder or a path does not fit (more than 259 UTF-16 units,
// or not UTF-8): such a folder is not cached, since a cut path could name another file.
std::optional<std::string> EncodeBrowserCache(const BrowserCacheContents& contents);
// The contents of well-formed bytes: the magic and header size match, the length is exactly
// 536 + 540 x records, and every stored path is terminated UTF-16. None otherwise.
std::optional<BrowserCacheContents> DecodeBrowserCache(std::string_view bytes);

}  // namespace quil
