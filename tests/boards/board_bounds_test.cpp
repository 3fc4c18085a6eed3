// Whatever a game writes to the boards with registers beyond a single latch and however many
// scanlines their counters run, every PRG window, pattern page and nametable page stays inside
// the image's buffers (or the console's own RAM).
#include <gtest/gtest.h>

#include <string>

#include "boards/board_test_support.h"
#include "core/bus.h"

namespace quil {
namespace {

using namespace test;

const uint32_t kLaterBoards[] = {13,  16,  18,  28,  30,  31,  33,  48,  67,  72,  73,
                                 77,  78,  80,  82,  86,  87,  89,  92,  93,  94,  97,
                                 111, 140, 159, 180, 184, 185, 207, 210, 218, 228, 232};

// A pattern page is CHR ROM with its pixel form, CHR RAM with its pixel form, or (mapper 185's
// cut-off ROM) a page of ones.
bool PatternPageIsSound(const Console& c, int k) {
    const CartridgeImage& cart = c.cart;
    const uint8_t* raw = c.ppu.pageTable[k];
    const uint8_t* pixels = c.ppu.patternPixels[k];
    if (Inside(raw, cart.chr, cart.chrSize, 1024)) {
        return pixels == cart.chrCache.data() + (raw - cart.chr) * 4;
    }
    if (Inside(raw, cart.chrRam.data(), cart.chrRam.size(), 1024)) {
        return pixels == cart.chrRamPixels.data() + (raw - cart.chrRam.data()) * 4;
    }
    const uint8_t* ciram = c.ppu.state.nametableRam.data();
    if (cart.mapper() == 218 && Inside(raw, ciram, 0x800, 1024)) {
        return pixels == cart.chrRamPixels.data() + (raw - ciram) * 4;
    }
    return cart.mapper() == 185 && raw && raw[0] == 0xFF && raw[1023] == 0xFF && pixels &&
           pixels[0] == 3 && pixels[4095] == 3;
}

// Every PRG window, pattern page and nametable page lies inside the cartridge's memories or the
// console's own nametable RAM.
void ExpectMappingInside(const Console& c) {
    const CartridgeImage& cart = c.cart;
    ASSERT_TRUE(Inside(c.bankTable[3], cart.prg, cart.prgSize, 0x2000) ||
                c.bankTable[3] == cart.saveRam.data() || c.bankTable[3] == c.emptyWindow.data());
    for (int w = 4; w < 8; ++w) {
        ASSERT_TRUE(Inside(c.bankTable[w], cart.prg, cart.prgSize, 0x2000) ||
                    Inside(c.bankTable[w], cart.prgCopy.data(), cart.prgCopy.size(), 0x2000))
            << "window " << w;
    }
    for (int k = 0; k < 8; ++k) ASSERT_TRUE(PatternPageIsSound(c, k)) << "page " << k;
    for (int k = 8; k < 16; ++k) {
        const uint8_t* page = c.ppu.pageTable[k];
        ASSERT_TRUE(Inside(page, c.ppu.state.nametableRam.data(), 4096, 1024) ||
                    Inside(page, cart.chr, cart.chrSize, 1024) ||
                    Inside(page, cart.chrRam.data(), cart.chrRam.size(), 1024))
            << "nametable " << k;
    }
}

TEST(BoardBounds, HostileWritesNeverMapOutsideTheImage) {
    const uint16_t addresses[] = {
        0x8000, 0x8001, 0x8008, 0x8010, 0x8FFF, 0x9000, 0x9001, 0x9002, 0x9003, 0x9008, 0xA000,
        0xA001, 0xA008, 0xA010, 0xAFFF, 0xB000, 0xB001, 0xB002, 0xB003, 0xB004, 0xB006, 0xB040,
        0xB0C0, 0xB400, 0xC000, 0xC002, 0xC008, 0xD000, 0xD001, 0xD003, 0xD010, 0xE000, 0xE002,
        0xE006, 0xE008, 0xF000, 0xF001, 0xF002, 0xF004, 0xF006, 0xF008, 0xF010, 0xFFFF};
    for (uint32_t mapper : {1u,  4u,  21u, 23u, 24u, 25u,  26u,  32u,  64u,  68u, 69u,
                            75u, 76u, 85u, 88u, 95u, 105u, 118u, 119u, 154u, 206u}) {
        for (uint32_t prgBanks : {1u, 3u, 5u}) {
            for (uint32_t chrBanks : {0u, 1u, 3u, 17u}) {
                SCOPED_TRACE("mapper " + std::to_string(mapper) + " prg " +
                             std::to_string(prgBanks) + " chr " + std::to_string(chrBanks));
                auto c = PowerUpBoard(mapper, prgBanks, chrBanks);
                for (uint16_t a : addresses) {
                    for (int v = 0; v < 256; v += 3) {
                        // FME-7 parameters go to every command.
                        if (mapper == 69) WriteBus(*c, 0x8000, static_cast<uint8_t>(v >> 4));
                        WriteBus(*c, a, static_cast<uint8_t>(v));
                        if (c->board.scanlineHook) c->board.scanlineHook(*c);
                        ExpectMappingInside(*c);
                        if (HasFatalFailure()) return;
                    }
                }
            }
        }
    }
}

TEST(BoardBounds, HostileWritesToTheLaterBoardsStayInside) {
    std::vector<uint16_t> addresses = {
        0x5000, 0x5FFF, 0x6000, 0x6FFF, 0x7000, 0x7F00, 0x7F80, 0x7FFF, 0x8000, 0x8001,
        0x8002, 0x8003, 0x8800, 0x8FFF, 0x9000, 0x9001, 0x9800, 0xA000, 0xA001, 0xA003,
        0xA800, 0xB000, 0xB800, 0xBFFF, 0xC000, 0xC001, 0xC002, 0xC800, 0xD000, 0xD003,
        0xD800, 0xE000, 0xE003, 0xE800, 0xF000, 0xF001, 0xF002, 0xF800, 0xFFFF};
    for (uint16_t a = 0x7EF0; a <= 0x7EFF; ++a) addresses.push_back(a);
    for (uint16_t a = 0x8008; a <= 0x800D; ++a) addresses.push_back(a);
    for (uint32_t mapper : kLaterBoards) {
        for (uint32_t prgBanks : {1u, 3u}) {
            for (uint32_t chrBanks : {0u, 3u, 17u}) {
                SCOPED_TRACE("mapper " + std::to_string(mapper) + " prg " +
                             std::to_string(prgBanks) + " chr " + std::to_string(chrBanks));
                auto c = PowerUpBoard(mapper, prgBanks, chrBanks);
                for (uint16_t a : addresses) {
                    for (int v = 0; v < 256; v += 7) {
                        WriteBus(*c, a, static_cast<uint8_t>(v));
                        ReadBus(*c, a);
                        c->ppu.state.mask = static_cast<uint8_t>(v & 0x18);
                        if (c->board.scanlineHook) c->board.scanlineHook(*c);
                        ExpectMappingInside(*c);
                        if (HasFatalFailure()) return;
                    }
                }
            }
        }
    }
}

}  // namespace
}  // namespace quil
