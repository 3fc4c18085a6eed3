#include "core/battery_ram.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <span>
#include <string_view>
#include <system_error>
#include <vector>

#include "core/cartridge.h"
#include "platform/atomic_file.h"

namespace quil {

namespace {

constexpr uint32_t kBoardRamKind16k = 2;  // any other kind with board RAM has 32 KB
constexpr uint32_t kNamco163Mapper = 19;

// RAM inside a board's chip that the battery keeps too: it follows the cartridge RAM in the file.
// (The Namco 163 keeps its 128 bytes of sound RAM, which some games use for their saves.)
std::span<uint8_t> ChipRamOf(Console& c) {
    if (c.cart.mapper() == kNamco163Mapper) return c.apu.n163.ram;
    return {};
}

// Battery files live on disk only for a named game with a save folder set.
bool UsesDisk(const Console& c) {
    return !c.saveFolder.empty() && !c.cart.romBaseName.empty();
}

// Reads up to size bytes of a regular file into out; returns the count, or -1 with errno set.
ssize_t ReadUpTo(int fd, uint8_t* out, size_t size) {
    size_t got = 0;
    while (got < size) {
        const ssize_t n = ::read(fd, out + got, size - got);
        if (n < 0) {
            if (errno == EINTR) continue;
            return -1;
        }
        if (n == 0) break;
        got += static_cast<size_t>(n);
    }
    return static_cast<ssize_t>(got);
}

void Report(const Console& c, const std::string& text) {
    if (c.showError) c.showError(text);
}

}  // namespace

uint32_t BoardRamBytes(const CartridgeImage& cart) {
    if (cart.boardRam.empty()) return 0;
    const uint32_t bytes = cart.boardRamKind == kBoardRamKind16k ? 0x4000u : 0x8000u;
    return cart.boardRam.size() >= bytes ? bytes : 0;
}

std::span<uint8_t> BatteryBackedRam(Console& c) {
    CartridgeImage& cart = c.cart;
    if (cart.prgIsSaved && cart.prg) return {cart.prg, cart.prgSize};
    // The whole board RAM, also beyond the part states keep in their documented section.
    if (BoardRamBytes(cart)) return cart.boardRam;
    return cart.saveRam;
}

std::string BatteryFilePath(const Console& c) {
    if (!UsesDisk(c)) return {};
    const std::filesystem::path folder(c.saveFolder);
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);  // a failure shows when the file is opened
    return (folder / (c.cart.romBaseName + ".sav")).string();
}

bool LoadBatteryRam(Console& c, int* error) {
    if (!UsesDisk(c)) return true;
    const std::string path = BatteryFilePath(c);
    const std::span<uint8_t> ram = BatteryBackedRam(c);
    auto fail = [&](int e) {
        if (error) *error = e;
        return false;
    };

    // Non-blocking so that a pipe in the file's place cannot hang the power-up.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return true;  // no battery file yet: the RAM stays zeroed
        return fail(errno);
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        const int e = S_ISDIR(st.st_mode) ? EISDIR : EINVAL;
        ::close(fd);
        return fail(e);
    }
    // A flash image replaces the program itself: only a file of exactly its size is taken.
    if (c.cart.prgIsSaved && static_cast<uint64_t>(st.st_size) != ram.size()) {
        ::close(fd);
        return fail(EINVAL);
    }
    // Read beside the RAM first: a read that fails half-way leaves the RAM as it was.
    const std::span<uint8_t> chipRam = ChipRamOf(c);
    std::vector<uint8_t> bytes(ram.size() + chipRam.size());
    const ssize_t got = ReadUpTo(fd, bytes.data(), bytes.size());
    const int readError = errno;
    ::close(fd);
    if (got < 0) return fail(readError);
    const size_t n = static_cast<size_t>(got);
    std::memcpy(ram.data(), bytes.data(), std::min<size_t>(n, ram.size()));
    // A file written before the chip RAM was kept ends with the cartridge RAM.
    if (n > ram.size()) std::memcpy(chipRam.data(), bytes.data() + ram.size(), n - ram.size());
    return true;
}

bool LoadBatteryRam(Console& c) {
    int error = 0;
    if (LoadBatteryRam(c, &error)) return true;
    Report(c, BatteryLoadErrorText(error, BatteryFilePath(c)));
    return false;
}

bool SaveBatteryRam(Console& c, int* error) {
    if (!UsesDisk(c)) return true;
    const std::string path = BatteryFilePath(c);
    const std::span<uint8_t> ram = BatteryBackedRam(c);
    // Written to a temporary file and renamed over the old one: a crash or a full disk during
    // the write keeps the previous file instead of leaving a damaged or empty one.
    std::string bytes(reinterpret_cast<const char*>(ram.data()), ram.size());
    const std::span<uint8_t> chipRam = ChipRamOf(c);
    bytes.append(reinterpret_cast<const char*>(chipRam.data()), chipRam.size());
    errno = 0;
    if (WriteFileAtomically(path, bytes)) return true;
    if (error) *error = errno ? errno : EIO;
    return false;
}

bool SaveBatteryRam(Console& c) {
    int error = 0;
    if (SaveBatteryRam(c, &error)) return true;
    Report(c, BatterySaveErrorText(error, BatteryFilePath(c)));
    return false;
}

std::string BatteryLoadErrorText(int error, const std::string& path) {
    return "Error " + std::to_string(error) + " loading SRAM from disk: " + path;
}

std::string BatterySaveErrorText(int error, const std::string& path) {
    return "Error " + std::to_string(error) + " saving SRAM to disk: " + path;
}

void ReleaseCartridge(Console& c, const std::function<void()>& releaseGameData) {
    if (c.cart.loaded() && !c.cart.nsfMode && (c.cart.flags & kFlagBattery)) SaveBatteryRam(c);
    if (releaseGameData) releaseGameData();
    UnloadCartridgeImage(c);
}

}  // namespace quil
