#include "core/cartridge.h"

#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <memory>

#include "boards/board.h"
#include "core/image_file.h"
#include "core/ines_header.h"
#include "ppu/ppu.h"

namespace quil {

namespace {

constexpr uint32_t kHeaderSize = kInesHeaderSize;
constexpr uint32_t kTrainerSize = kInesTrainerSize;
constexpr uint32_t kPrgBankSize = 0x4000;
constexpr uint32_t kPrgPieceSize = 0x2000;
constexpr uint32_t k1k = 0x400;
constexpr uint32_t kChrBankSize = 0x2000;
constexpr uint32_t kChrPixelsPerBank = 4 * kChrBankSize;
constexpr uint32_t kTrainerSaveRamOffset = 0x1000;  // CPU $7000

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using FilePtr = std::unique_ptr<std::FILE, FileCloser>;

bool Inside(const uint8_t* p, const std::vector<uint8_t>& buffer) {
    return !buffer.empty() && p >= buffer.data() && p < buffer.data() + buffer.size();
}

// Points every window and page that still shows a cartridge buffer at the empty window, so
// nothing can reach freed memory before the next power-up rebuilds the tables.
void DetachCartridgeMemory(Console& c) {
    const CartridgeImage& cart = c.cart;
    auto ours = [&](const uint8_t* p) {
        return Inside(p, cart.image) || Inside(p, cart.chrCache) || Inside(p, cart.chrRam) ||
               Inside(p, cart.chrRamPixels) || Inside(p, cart.boardRam) || Inside(p, cart.prgCopy);
    };
    for (int w = 3; w < 8; ++w) {
        if (ours(c.bankTable[w])) {
            c.bankTable[w] = w == 3 ? c.cart.saveRam.data() : c.emptyWindow.data();
            c.windowMask[w] = 0x1FFF;
        }
    }
    for (uint8_t*& page : c.ppu.pageTable) {
        if (ours(page)) page = c.emptyWindow.data();
    }
    for (uint8_t*& pixels : c.ppu.patternPixels) {
        if (ours(pixels)) pixels = c.emptyWindow.data();
    }
    // The empty window must never be written: drop pattern writes until a board maps memory.
    c.ppu.hasChrRom = true;
}

template <typename T>
void Release(std::vector<T>& v) {
    std::vector<T>().swap(v);
}

}  // namespace

uint32_t BankMask(uint32_t count) {
    if (count == 0 || count > 0x80000000u) return 0xFFFFFFFFu;
    uint32_t size = 1;
    while (size < count) size <<= 1;
    return size - 1;
}

void UnloadCartridgeImage(Console& c) {
    DetachCartridgeMemory(c);
    CartridgeImage& cart = c.cart;
    Release(cart.image);
    Release(cart.chrCache);
    Release(cart.chrRam);
    Release(cart.chrRamPixels);
    Release(cart.boardRam);
    Release(cart.prgCopy);
    cart.imageSize = 0;
    cart.prg = nullptr;
    cart.chr = nullptr;
    cart.prgSize = 0;
    cart.chrSize = 0;
    c.board.powerUp = nullptr;
    c.board.scanlineHook = nullptr;
    c.board.stateFixup = nullptr;
}

void CopyTrainerToSaveRam(Console& c) {
    CartridgeImage& cart = c.cart;
    if (!(cart.flags & kFlagTrainer) || cart.image.size() < kHeaderSize + kTrainerSize) return;
    std::memcpy(cart.saveRam.data() + kTrainerSaveRamOffset, cart.image.data() + kHeaderSize,
                kTrainerSize);
}

LoadResult LoadCartridgeFromMemory(Console& c, std::vector<uint8_t> image) {
    UnloadCartridgeImage(c);
    CartridgeImage& cart = c.cart;
    if (image.size() < kHeaderSize || image.size() > kMaxImageSize || !HasInesMagic(image.data())) {
        return LoadResult::kMissingOrCorrupt;
    }

    const InesHeader header = DecodeInesHeader(image.data(), image.size());
    cart.nes2 = header.nes2;
    cart.submapper = header.submapper;
    cart.prgRamSize = header.totalPrgRam();
    cart.chrRamSize = header.chrRamSize;
    cart.timingPal = header.wantsPal();
    uint32_t mapper = header.mapper;
    cart.mapperNumber = mapper;
    const uint32_t byte6 = header.byte6Flags;
    const uint32_t headerFlags =
        ((byte6 & 1u) << 8) | ((byte6 & 2u) << 14) | ((byte6 & 4u) << 12) | ((byte6 & 8u) << 10);
    cart.flags = (cart.flags & 0xFFFF0000u) | headerFlags | (mapper & 0xFF);

    // A cartridge without PRG ROM has nothing to run, and one shorter than the header says is
    // damaged: both are refused. PRG comes in whole 8 KB pieces (a NES 2.0 size in exponent form
    // may say otherwise); CHR is used in whole 1 KB pages.
    if (header.prgSize < kPrgPieceSize || header.prgSize % kPrgPieceSize != 0 ||
        header.minimumFileSize() > image.size()) {
        return LoadResult::kMissingOrCorrupt;
    }
    const uint32_t trainer = header.trainer() ? kTrainerSize : 0;
    const auto prgSize = static_cast<uint32_t>(header.prgSize);
    const auto chrSize = static_cast<uint32_t>(header.chrSize);
    cart.prgBanks = (prgSize + kPrgBankSize - 1) / kPrgBankSize;
    cart.chrBanks = (chrSize + kChrBankSize - 1) / kChrBankSize;
    cart.prgMask = BankMask(cart.prgBanks);
    cart.chrMask = BankMask(cart.chrBanks);

    c.board.scanlineHook = nullptr;
    c.board.stateFixup = nullptr;
    c.ppu.state.chrLatchHook = nullptr;
    c.ppu.state.spritePatternHook = nullptr;
    c.ppu.state.backgroundPatternHook = nullptr;
    // Mapper 0 with more than 8 KB of CHR is a CNROM board with a bad header.
    if (mapper == 0 && cart.chrBanks > 1) {
        mapper = 3;
        cart.flags = (cart.flags & ~0xFFu) | mapper;
        cart.mapperNumber = mapper;
    }
    cart.boardRamKind = 0;
    cart.prgIsSaved = false;

    const ConsoleHook powerUp = mapper <= 0xFF ? SelectBoard(mapper) : nullptr;
    if (!powerUp) return LoadResult::kBoardUnsupported;
    c.board.powerUp = powerUp;

    cart.image = std::move(image);
    cart.imageSize = static_cast<uint32_t>(cart.image.size());
    cart.prg = cart.image.data() + kHeaderSize + trainer;
    cart.prgSize = prgSize;
    CopyTrainerToSaveRam(c);

    c.ppu.hasChrRom = cart.chrBanks > 0;
    if (cart.chrBanks == 0) return LoadResult::kLoaded;  // the board maps CHR RAM
    cart.chr = cart.prg + prgSize;
    cart.chrSize = chrSize & ~(k1k - 1);
    cart.chrCache.assign(size_t{cart.chrBanks} * kChrPixelsPerBank, 0);
    DecodeChrRom(c, cart.chrBanks);
    return LoadResult::kLoaded;
}

LoadResult LoadCartridgeImage(Console& c, const std::string& path, bool applyIps) {
    UnloadCartridgeImage(c);
    std::vector<uint8_t> image;
    const bool read =
        HasExtension(path, ".zip") ? ReadZipImage(path, image) : ReadImageFile(path, image);
    if (!read) return LoadResult::kMissingOrCorrupt;
    if (applyIps && path.size() >= 3) {
        // Game.nes and Game.zip are both patched by Game.ips; a missing patch is no error.
        const std::string patchPath = path.substr(0, path.size() - 3) + "ips";
        FilePtr patch(std::fopen(patchPath.c_str(), "rb"));
        if (patch) ApplyIpsPatch(patch.get(), image);
    }
    return LoadCartridgeFromMemory(c, std::move(image));
}

bool ProbeRomFile(const std::string& path, uint32_t& size, uint8_t header[16]) {
    std::memset(header, 0, 16);
    if (HasExtension(path, ".zip")) return ProbeZipImage(path, size, header);
    if (!HasExtension(path, ".nes")) return false;
    FilePtr f(std::fopen(path.c_str(), "rb"));
    if (!f) return false;
    struct stat st;
    if (fstat(fileno(f.get()), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    size =
        static_cast<uint32_t>(std::min<uint64_t>(static_cast<uint64_t>(st.st_size), 0xFFFFFFFFu));
    if (std::fread(header, 1, 16, f.get()) != 16) return false;
    return HasInesMagic(header);
}

}  // namespace quil
