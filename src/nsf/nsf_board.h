// The NSF pseudo-board (mapper 255): a 32 KB window at $8000-$FFFF filled by copying 4 KB banks
// out of the music image, 8 KB of RAM at $6000-$7FFF, bank switches on $5FF8-$5FFF and, for
// files that use them, the registers of the expansion sound chips (VRC6, VRC7, MMC5, Namco 163,
// Sunsoft 5B) at their addresses.
//
// Everything lives in the console: the cartridge image holds the window (its first 32 KB)
// followed by the music image, and the board registers hold the initial banks and the
// expansion byte, so the board's handlers need nothing beyond the console.
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "core/console.h"

namespace quil {

inline constexpr uint32_t kNsfMapper = 255;
inline constexpr uint32_t kNsfWindowSize = 0x8000;

// Board register layout: bytes 0-7 the initial bank of each 4 KB slot, byte 8 the expansion
// chips (the header's byte, ExpansionChip bits).
inline constexpr int kNsfRegInitialBanks = 0;
inline constexpr int kNsfRegExpansion = 8;

// Replaces the cartridge record with the NSF's: the window (zeroed), the music image, the
// pseudo-board's mapper number and registers, and the board power-up below. The 8 KB RAM
// (save RAM) is zeroed.
void InstallNsfCartridge(Console& c, std::vector<uint8_t> image,
                         const std::array<uint8_t, 8>& initialBanks, uint8_t expansion);

// The memory set-up after InstallBusHandlers: CHR RAM, the window in $8000-$FFFF, the initial
// banks copied in, the bank-switch handlers and the expansion chips' registers (cleared).
void NsfBoardPowerUp(Console& c);

// Copies 4 KB bank `bank` of the music image into window slot `slot` (0-7). A bank that
// reaches past the end of the image copies only what exists, and one beyond it copies nothing.
void NsfSwitchBank(Console& c, int slot, uint32_t bank);

// The music image: its bytes follow the window in the cartridge image.
uint32_t NsfDataSize(const Console& c);
const uint8_t* NsfImage(const Console& c);
uint8_t* NsfWindow(Console& c);

}  // namespace quil
