#include "shell/browser_scan.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <memory>

#include "core/cartridge.h"
#include "platform/atomic_file.h"

namespace quil {
namespace {

// A cache larger than this is not read (about 248,000 records).
constexpr uint64_t kMaxCacheBytes = 128u << 20;

struct DirCloser {
    void operator()(DIR* d) const { closedir(d); }
};
using DirPtr = std::unique_ptr<DIR, DirCloser>;

bool IsFolder(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

bool IsRegularFile(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

std::optional<std::string> ReadCacheFile(const std::filesystem::path& file) {
    // Opened without waiting, so that a pipe put in the cache's place cannot hold the scan.
    const int fd = ::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    struct Closer {
        int fd;
        ~Closer() { ::close(fd); }
    } closer{fd};
    struct stat st;
    if (fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) ||
        static_cast<uint64_t>(st.st_size) > kMaxCacheBytes) {
        return std::nullopt;
    }
    std::string bytes(static_cast<size_t>(st.st_size), '\0');
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::read(fd, bytes.data() + done, bytes.size() - done);
        if (n <= 0) return std::nullopt;
        done += static_cast<size_t>(n);
    }
    return bytes;
}

}  // namespace

std::filesystem::path BrowserCachePath(const std::filesystem::path& home) {
    return home / "browser.cache";
}

std::string BrowserItemPath(const std::string& folder, const std::string& name) {
    if (!folder.empty() && folder.back() == '/') return folder + name;
    return folder + "/" + name;
}

std::string BrowserFolderOf(const std::string& folder, const std::string& name) {
    if (name != "..") return BrowserItemPath(folder, name);
    std::string parent = folder;
    while (parent.size() > 1 && parent.back() == '/') parent.pop_back();
    const size_t slash = parent.rfind('/');
    if (slash == std::string::npos) return folder;
    return slash == 0 ? std::string("/") : parent.substr(0, slash);
}

std::optional<uint32_t> CountFolderEntries(const std::string& folder) {
    DirPtr dir(opendir(folder.c_str()));
    if (!dir) return std::nullopt;
    uint32_t count = 0;
    while (readdir(dir.get()) != nullptr) ++count;
    return count;
}

FolderScan ScanFolder(const std::string& folder, const std::atomic<bool>* cancel) {
    FolderScan scan;
    DirPtr dir(opendir(folder.c_str()));
    if (!dir) return scan;
    while (const dirent* d = readdir(dir.get())) {
        if (cancel && cancel->load(std::memory_order_relaxed)) return scan;
        ++scan.entryCount;
        const std::string name = d->d_name;
        if (name == ".") continue;
        const std::string path = BrowserItemPath(folder, name);
        const bool knownFolder = d->d_type == DT_DIR;
        const bool knownFile = d->d_type == DT_REG;
        if (knownFolder || (!knownFile && IsFolder(path))) {
            BrowserEntry e;
            e.text = name;
            e.folder = true;
            scan.entries.push_back(std::move(e));
            continue;
        }
        if (!IsCartridgeFileName(name)) continue;
        // Only regular files are opened: a pipe or device named Game.nes would block the scan.
        if (!knownFile && !IsRegularFile(path)) continue;
        BrowserEntry e;
        e.text = name;
        if (!ProbeRomFile(path, e.imageSize, e.header.data())) continue;
        scan.entries.push_back(std::move(e));
    }
    scan.complete = true;
    return scan;
}

std::optional<std::vector<BrowserEntry>> EntriesFromCache(const BrowserCacheContents& cache,
                                                          const std::string& folder) {
    if (cache.folder != folder) return std::nullopt;
    const auto count = CountFolderEntries(folder);
    if (!count || *count != cache.entryCount) return std::nullopt;
    std::vector<BrowserEntry> entries;
    entries.reserve(cache.records.size());
    for (const BrowserCacheRecord& r : cache.records) {
        // Each record names one item of this folder, as a scan writes it.
        const size_t slash = r.path.rfind('/');
        if (slash == std::string::npos) return std::nullopt;
        const std::string name = r.path.substr(slash + 1);
        if (name.empty() || name == "." || BrowserItemPath(folder, name) != r.path) {
            return std::nullopt;
        }
        struct stat st;
        if (::stat(r.path.c_str(), &st) != 0) return std::nullopt;  // gone: rescan
        BrowserEntry e;
        e.text = name;
        if (S_ISDIR(st.st_mode)) {
            e.folder = true;
        } else {
            if (!IsCartridgeFileName(name)) return std::nullopt;
            e.header = r.header;
            e.imageSize = r.imageSize;
        }
        entries.push_back(std::move(e));
    }
    return entries;
}

BrowserCacheContents CacheOfScan(const std::string& folder, const FolderScan& scan) {
    BrowserCacheContents cache;
    cache.folder = folder;
    cache.entryCount = scan.entryCount;
    cache.records.reserve(scan.entries.size());
    for (const BrowserEntry& e : scan.entries) {
        BrowserCacheRecord r;
        r.path = BrowserItemPath(folder, e.text);
        r.header = e.header;
        r.imageSize = e.imageSize;
        cache.records.push_back(std::move(r));
    }
    return cache;
}

BrowserListing ListBrowserFolder(const std::filesystem::path& cacheFile, const std::string& folder,
                                 const std::atomic<bool>* cancel) {
    BrowserListing listing;
    if (const auto bytes = ReadCacheFile(cacheFile)) {
        if (const auto cache = DecodeBrowserCache(*bytes)) {
            if (auto entries = EntriesFromCache(*cache, folder)) {
                listing.entries = std::move(*entries);
                listing.fromCache = true;
                return listing;
            }
        }
    }
    FolderScan scan = ScanFolder(folder, cancel);
    listing.complete = !(cancel && cancel->load());
    if (listing.complete) {
        // A folder that cannot be listed or cached leaves no cache behind.
        const auto bytes =
            scan.complete ? EncodeBrowserCache(CacheOfScan(folder, scan)) : std::nullopt;
        std::error_code ec;
        if (!bytes || !WriteFileAtomically(cacheFile, *bytes)) {
            std::filesystem::remove(cacheFile, ec);
        }
    }
    listing.entries = std::move(scan.entries);
    return listing;
}

}  // namespace quil
