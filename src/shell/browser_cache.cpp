#include "shell/browser_cache.h"

#include <cstring>

#include "platform/utf16_text.h"

namespace quil {
namespace {

void PutU32(std::string& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) out[at + i] = static_cast<char>((v >> (8 * i)) & 0xFF);
}

uint32_t GetU32(std::string_view in, size_t at) {
    uint32_t v = 0;
    for (int i = 0; i < 4; ++i) v |= uint32_t{static_cast<uint8_t>(in[at + i])} << (8 * i);
    return v;
}

// Writes the path as zero-filled UTF-16; false when it does not fit with its terminator.
bool PutPath(std::string& out, size_t at, const std::string& path) {
    const auto units = Utf8ToUtf16(path);
    if (!units || units->size() >= kBrowserCachePathUnits) return false;
    for (size_t i = 0; i < units->size(); ++i) {
        out[at + 2 * i] = static_cast<char>((*units)[i] & 0xFF);
        out[at + 2 * i + 1] = static_cast<char>((*units)[i] >> 8);
    }
    return true;
}

std::optional<std::string> GetPath(std::string_view in, size_t at) {
    std::u16string units;
    for (size_t i = 0; i < kBrowserCachePathUnits; ++i) {
        const auto unit = static_cast<char16_t>(static_cast<uint8_t>(in[at + 2 * i]) |
                                                (static_cast<uint8_t>(in[at + 2 * i + 1]) << 8));
        if (unit == 0) return Utf16ToUtf8(units);
        units.push_back(unit);
    }
    return std::nullopt;  // no terminator: a damaged record
}

}  // namespace

std::optional<std::string> EncodeBrowserCache(const BrowserCacheContents& contents) {
    const size_t count = contents.records.size();
    std::string out(kBrowserCacheHeaderSize + kBrowserCacheRecordSize * count, '\0');
    PutU32(out, 0, kBrowserCacheMagic);
    PutU32(out, 4, kBrowserCacheHeaderSize);
    PutU32(out, 8, contents.entryCount);
    PutU32(out, 12, static_cast<uint32_t>(count));
    if (!PutPath(out, 16, contents.folder)) return std::nullopt;
    size_t at = kBrowserCacheHeaderSize;
    for (const BrowserCacheRecord& r : contents.records) {
        if (!PutPath(out, at, r.path)) return std::nullopt;
        std::memcpy(out.data() + at + 520, r.header.data(), r.header.size());
        PutU32(out, at + 536, r.imageSize);
        at += kBrowserCacheRecordSize;
    }
    return out;
}

std::optional<BrowserCacheContents> DecodeBrowserCache(std::string_view bytes) {
    if (bytes.size() < kBrowserCacheHeaderSize) return std::nullopt;
    if (GetU32(bytes, 0) != kBrowserCacheMagic || GetU32(bytes, 4) != kBrowserCacheHeaderSize) {
        return std::nullopt;
    }
    const uint64_t count = GetU32(bytes, 12);
    if (bytes.size() != kBrowserCacheHeaderSize + kBrowserCacheRecordSize * count) {
        return std::nullopt;
    }
    BrowserCacheContents contents;
    contents.entryCount = GetU32(bytes, 8);
    auto folder = GetPath(bytes, 16);
    if (!folder) return std::nullopt;
    contents.folder = std::move(*folder);
    contents.records.reserve(static_cast<size_t>(count));
    size_t at = kBrowserCacheHeaderSize;
    for (uint64_t i = 0; i < count; ++i) {
        BrowserCacheRecord r;
        auto path = GetPath(bytes, at);
        if (!path) return std::nullopt;
        r.path = std::move(*path);
        std::memcpy(r.header.data(), bytes.data() + at + 520, r.header.size());
        r.imageSize = GetU32(bytes, at + 536);
        contents.records.push_back(std::move(r));
        at += kBrowserCacheRecordSize;
    }
    return contents;
}

}  // namespace quil
