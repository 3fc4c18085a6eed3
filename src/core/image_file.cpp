#include "core/image_file.h"

#include <sys/stat.h>
#include <unzip.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <memory>

#include "core/cartridge.h"

namespace quil {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

struct ZipCloser {
    void operator()(void* zip) const { unzClose(zip); }
};
using ZipPtr = std::unique_ptr<void, ZipCloser>;

// Entries at or below this size are never taken for an image, whatever they start with.
constexpr uLong kMinZipEntrySize = 256;

enum class EntrySearch { kFound, kNone, kError };

// Walks the archive from its first entry and leaves the first qualifying entry open, with its
// first 16 bytes in header. Entries that do not qualify are closed and skipped.
EntrySearch FindImageEntry(unzFile zip, uint8_t header[16], uLong& size) {
    for (int err = unzGoToFirstFile(zip); err == UNZ_OK; err = unzGoToNextFile(zip)) {
        unz_file_info info;
        char name[128];
        if (unzGetCurrentFileInfo(zip, &info, name, sizeof name, nullptr, 0, nullptr, 0) !=
            UNZ_OK) {
            return EntrySearch::kError;
        }
        if (unzOpenCurrentFile(zip) != UNZ_OK) return EntrySearch::kError;
        const int got = unzReadCurrentFile(zip, header, 16);
        if (got == 16 && HasInesMagic(header) && info.uncompressed_size > kMinZipEntrySize) {
            size = info.uncompressed_size;
            return EntrySearch::kFound;
        }
        unzCloseCurrentFile(zip);
    }
    return EntrySearch::kNone;
}

}  // namespace

bool HasExtension(const std::string& path, const char* ext) {
    const size_t n = std::strlen(ext);
    if (path.size() < n) return false;
    for (size_t i = 0; i < n; ++i) {
        const auto a = static_cast<unsigned char>(path[path.size() - n + i]);
        const auto b = static_cast<unsigned char>(ext[i]);
        if (std::tolower(a) != std::tolower(b)) return false;
    }
    return true;
}

bool HasInesMagic(const uint8_t header[16]) {
    return header[0] == 'N' && header[1] == 'E' && header[2] == 'S' && header[3] == 0x1A;
}

bool ReadImageFile(const std::string& path, std::vector<uint8_t>& out) {
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    // Only regular files have a size worth trusting; folders, pipes and devices are refused.
    struct stat st;
    if (fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    if (st.st_size < 0 || static_cast<uint64_t>(st.st_size) > kMaxImageSize) return false;
    out.assign(static_cast<size_t>(st.st_size), 0);
    if (!out.empty() && std::fread(out.data(), 1, out.size(), f.get()) != out.size()) {
        out.clear();
        return false;
    }
    return true;
}

bool ReadZipImage(const std::string& path, std::vector<uint8_t>& out) {
    out.clear();
    ZipPtr zip(unzOpen(path.c_str()));
    if (!zip) return false;
    uint8_t header[16];
    uLong size = 0;
    if (FindImageEntry(zip.get(), header, size) != EntrySearch::kFound) return false;
    if (size > kMaxImageSize) {
        unzCloseCurrentFile(zip.get());
        return false;
    }
    out.resize(size);
    std::memcpy(out.data(), header, 16);
    const unsigned rest = static_cast<unsigned>(size - 16);
    const int got = unzReadCurrentFile(zip.get(), out.data() + 16, rest);
    // Closing checks the CRC once the whole entry was read.
    const int closed = unzCloseCurrentFile(zip.get());
    if (got < 0 || static_cast<unsigned>(got) != rest || closed != UNZ_OK) {
        out.clear();
        return false;
    }
    return true;
}

bool ProbeZipImage(const std::string& path, uint32_t& size, uint8_t header[16]) {
    ZipPtr zip(unzOpen(path.c_str()));
    if (!zip) return false;
    uLong entrySize = 0;
    if (FindImageEntry(zip.get(), header, entrySize) != EntrySearch::kFound) return false;
    size = entrySize > 0xFFFFFFFFu ? 0xFFFFFFFFu : static_cast<uint32_t>(entrySize);
    return unzCloseCurrentFile(zip.get()) != UNZ_CRCERROR;
}

}  // namespace quil
