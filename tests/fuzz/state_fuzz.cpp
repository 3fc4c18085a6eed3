// Fuzzes the state loader. The first byte picks the cartridge the state is loaded into (a
// generated image of one of several boards, CHR ROM or CHR RAM, optionally four-screen or with
// board RAM); the rest follows a valid "QST" header. A refused state must leave every mapping as
// it was; a loaded one must leave every window and page inside its buffer, and the console must
// run a frame (CPU, picture, sound) from whatever it loaded.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/cartridge.h"
#include "core/frame_loop.h"
#include "core/power_up.h"
#include "core/state_serializer.h"
#include "fuzz_checks.h"

using namespace quil;

namespace {

struct Cart {
    uint8_t mapper, prgBanks, chrBanks;
};

constexpr Cart kCarts[8] = {
    {0, 2, 1}, {2, 8, 0}, {66, 4, 4}, {3, 2, 4},  // NROM, UNROM, GNROM, CNROM
    {7, 8, 0}, {2, 4, 1}, {71, 4, 0}, {0, 1, 1},  // AOROM, UNROM over CHR ROM, Camerica, NROM
};

std::vector<uint8_t> MakeImage(const Cart& cart, bool fourScreen) {
    std::vector<uint8_t> image(16 + cart.prgBanks * size_t{0x4000} +
                               cart.chrBanks * size_t{0x2000});
    std::memcpy(image.data(), "NES\x1A", 4);
    image[4] = cart.prgBanks;
    image[5] = cart.chrBanks;
    image[6] = static_cast<uint8_t>(((cart.mapper & 15) << 4) | (fourScreen ? 8 : 0));
    image[7] = cart.mapper & 0xF0;
    for (size_t i = 16; i < image.size(); ++i) image[i] = static_cast<uint8_t>((i * 7) >> 9);
    return image;
}

void CheckNametables(const Console& c) {
    const auto& ram = c.ppu.state.nametableRam;
    for (int page = 8; page < 16; ++page) {
        const auto p = reinterpret_cast<uintptr_t>(c.ppu.pageTable[page]);
        const auto base = reinterpret_cast<uintptr_t>(ram.data());
        fuzz::Require(p >= base && p - base + 0x400 <= ram.size());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto* console = new Console();
    static auto* state = new std::vector<uint8_t>();
    Console& c = *console;
    if (size < 1) return 0;
    const uint8_t pick = data[0];
    ++data, --size;

    if (LoadCartridgeFromMemory(c, MakeImage(kCarts[pick & 7], pick & 8)) != LoadResult::kLoaded) {
        __builtin_trap();
    }
    PowerUp(c, kPowerUp);
    const uint32_t kind = (pick >> 4) & 3;
    if (kind >= 2) {
        c.cart.boardRamKind = kind;
        c.cart.boardRam.assign(kind == 2 ? 0x4000 : 0x8000, 0);
    }
    const auto windows = c.bankTable;
    const auto pages = c.ppu.pageTable;
    const auto pixels = c.ppu.patternPixels;

    state->assign({'Q', 'S', 'T', 0x60});
    state->insert(state->end(), data, data + size);
    if (!LoadStateFromMemory(c, state->data(), state->size())) {
        fuzz::Require(c.bankTable == windows && c.ppu.pageTable == pages &&
                      c.ppu.patternPixels == pixels);
        return 0;
    }
    fuzz::CheckMappings(c);
    CheckNametables(c);
    fuzz::Require(c.bankTable[3] == c.cart.saveRam.data());

    FrameLoop loop;
    PrepareFrameLoop(c, loop);
    loop.sound = true;
    RunFrame(c, loop);
    fuzz::CheckMappings(c);
    return 0;
}
