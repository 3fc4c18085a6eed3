// Whatever a game writes to the Konami, Sunsoft and Irem boards and however many scanlines their
// counters run, every PRG window, pattern page and nametable page stays inside the image's
// buffers (or the console's own RAM).
#include <gtest/gtest.h>

#include <string>

#include "boards/board_test_support.h"
#include "core/bus.h"

namespace quil {
namespace {

using namespace test;

bool Inside(const uint8_t* p, const uint8_t* data, size_t size, size_t span) {
    return data && p >= data && p + span <= data + size;
}

TEST(BoardBounds, HostileWritesNeverMapOutsideTheImage) {
    const uint16_t addresses[] = {
        0x8000, 0x8001, 0x8008, 0x8010, 0x8FFF, 0x9000, 0x9001, 0x9002, 0x9003, 0x9008, 0xA000,
        0xA001, 0xA008, 0xA010, 0xAFFF, 0xB000, 0xB001, 0xB002, 0xB003, 0xB004, 0xB006, 0xB040,
        0xB0C0, 0xB400, 0xC000, 0xC002, 0xC008, 0xD000, 0xD001, 0xD003, 0xD010, 0xE000, 0xE002,
        0xE006, 0xE008, 0xF000, 0xF001, 0xF002, 0xF004, 0xF006, 0xF008, 0xF010, 0xFFFF};
    for (uint32_t mapper : {1u,  4u,  21u, 23u, 24u, 25u, 26u,  32u,  64u,  68u,
                            69u, 75u, 76u, 85u, 88u, 95u, 118u, 119u, 154u, 206u}) {
        for (uint32_t prgBanks : {1u, 3u, 5u}) {
            for (uint32_t chrBanks : {0u, 1u, 3u, 17u}) {
                SCOPED_TRACE("mapper " + std::to_string(mapper) + " prg " +
                             std::to_string(prgBanks) + " chr " + std::to_string(chrBanks));
                auto c = PowerUpBoard(mapper, prgBanks, chrBanks);
                const CartridgeImage& cart = c->cart;
                const uint8_t* nametables = c->ppu.state.nametableRam.data();
                for (uint16_t a : addresses) {
                    for (int v = 0; v < 256; v += 3) {
                        // FME-7 parameters go to every command.
                        if (mapper == 69) WriteBus(*c, 0x8000, static_cast<uint8_t>(v >> 4));
                        WriteBus(*c, a, static_cast<uint8_t>(v));
                        if (c->board.scanlineHook) c->board.scanlineHook(*c);
                        ASSERT_TRUE(Inside(c->bankTable[3], cart.prg, cart.prgSize, 0x2000) ||
                                    c->bankTable[3] == cart.saveRam.data() ||
                                    c->bankTable[3] == c->emptyWindow.data());
                        for (int w = 4; w < 8; ++w) {
                            ASSERT_TRUE(Inside(c->bankTable[w], cart.prg, cart.prgSize, 0x2000));
                        }
                        for (int k = 0; k < 8; ++k) {
                            const uint8_t* raw = c->ppu.pageTable[k];
                            const uint8_t* pixels = c->ppu.patternPixels[k];
                            const bool inRom =
                                Inside(raw, cart.chr, cart.chrSize, 1024) &&
                                pixels == cart.chrCache.data() + (raw - cart.chr) * 4;
                            const bool inRam =
                                Inside(raw, cart.chrRam.data(), cart.chrRam.size(), 1024) &&
                                pixels == cart.chrRamPixels.data() + (raw - cart.chrRam.data()) * 4;
                            ASSERT_TRUE(inRom || inRam) << "page " << k;
                        }
                        for (int k = 8; k < 16; ++k) {
                            const uint8_t* page = c->ppu.pageTable[k];
                            ASSERT_TRUE(Inside(page, nametables, 4096, 1024) ||
                                        Inside(page, cart.chr, cart.chrSize, 1024))
                                << "nametable " << k;
                        }
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace quil
