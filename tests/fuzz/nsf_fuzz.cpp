// Fuzzes the NSF player with whole files: header, bank numbers, load address and code. Loads,
// plays a few frames, switches every bank and changes the song; the windows must stay inside
// the window buffer.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

#include "core/bus.h"
#include "fuzz_checks.h"
#include "nsf/nsf_board.h"
#include "nsf/nsf_player.h"

using namespace quil;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static auto console = std::make_unique<Console>();
    static auto loop = std::make_unique<FrameLoop>();
    Console& c = *console;
    NsfPlayer p;
    if (!LoadNsfFromMemory(c, p, std::span<const uint8_t>(data, size))) return 0;
    loop->sound = true;
    for (int f = 0; f < 2; ++f) NsfPlayFrame(c, p, *loop);
    for (uint16_t r = 0x5FF8; r <= 0x5FFF; ++r) {
        WriteBus(c, r, data[size - 1 - (r & 7) % size]);
    }
    NsfPlayFrame(c, p, *loop);
    NsfSelectSong(c, p, kPadLeft);
    const uint8_t* window = NsfWindow(c);
    for (int w = 4; w < 8; ++w) {
        fuzz::Require(c.bankTable[w] >= window && c.bankTable[w] + 0x2000 <= window + 0x8000);
    }
    fuzz::Require(p.dataSize == NsfDataSize(c) && p.dataSize <= kNsfMaxImageSize);
    UnloadNsf(c, p);
    return 0;
}
