#include "core/state_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

#include "core/state_serializer.h"
#include "platform/atomic_file.h"

namespace quil {

namespace {

// No documented layout reaches past 60,044 bytes (the CPU section with save RAM, the older picture
// layout and 32 KB of board RAM), and the added sections hold at most kAddedSectionsLargest more;
// what follows is never read, so a larger file is read only this far.
constexpr size_t kStateReadLimit = kLargestState;

// Reads the start of a regular file. Opened without blocking, so a pipe or device named like a
// state file cannot hang the caller.
bool ReadStateBytes(const std::string& path, std::vector<uint8_t>& out) {
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) return false;
    struct stat st {};
    bool ok = ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode);
    out.assign(kStateReadLimit, 0);
    size_t got = 0;
    while (ok && got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) ok = false;
        if (n <= 0) break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    out.resize(ok ? got : 0);
    return ok;
}

}  // namespace

bool SaveStateFile(Console& c, const std::string& path) {
    const std::vector<uint8_t> bytes = SaveStateToMemory(c);
    if (bytes.empty()) return false;
    return WriteFileAtomically(
        path, std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
}

bool LoadStateFile(Console& c, const std::string& path) {
    std::vector<uint8_t> bytes;
    if (!ReadStateBytes(path, bytes)) return false;
    return LoadStateFromMemory(c, bytes.data(), bytes.size());
}

}  // namespace quil
