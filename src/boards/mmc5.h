// MMC5: PRG banking over 8 KB units with board RAM in the windows, two sets of 1 KB CHR
// registers, free nametable mapping with a fill page and the 1 KB expansion RAM (ExRAM),
// extended background attributes, an 8x8 multiplier and a scanline-compare interrupt.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

void Mmc5PowerUp(Console& c);  // mapper 5
// Rebuilds the windows at $6000-$FFFF from the registers and the nametable arrangement after a
// state load (installed as c.board.stateFixup).
void Mmc5StateFixup(Console& c);

// Board RAM kind chosen from the first four PRG bytes: 1 none, 2 = 16 KB, 3 = 32 KB.
uint32_t Mmc5BoardRamKind(const uint8_t* prg);
// The kind for a loaded cartridge: from a NES 2.0 header's PRG RAM size when it gives one
// (16 KB, 32 KB; more is served as 32 KB), else from the first PRG bytes.
uint32_t Mmc5BoardRamKind(const CartridgeImage& cart);

// BoardRegisters layout (u32 fields little-endian).
inline constexpr int kMmc5PrgMode = 0;        // u32, $5100 AND 3
inline constexpr int kMmc5ChrMode = 4;        // u32, $5101 AND 3
inline constexpr int kMmc5IrqCompare = 8;     // u32, $5203
inline constexpr int kMmc5IrqEnable = 12;     // u32, $5204
inline constexpr int kMmc5IrqStatus = 16;     // u8: $80 compare matched, $40 vertical blank
inline constexpr int kMmc5Multiplicand = 17;  // u8, $5205
inline constexpr int kMmc5Multiplier = 18;    // u8, $5206
inline constexpr int kMmc5ChrA = 19;          // 8 x u8, $5120-$5127
inline constexpr int kMmc5ChrB = 27;          // 4 x u8, $5128-$512B
inline constexpr int kMmc5ExRamMode = 31;     // u8, $5104
inline constexpr int kMmc5Prg6000 = 32;       // u8, $5113
inline constexpr int kMmc5Prg8000 = 33;       // u8, $5114
inline constexpr int kMmc5PrgA000 = 34;       // u8, $5115
inline constexpr int kMmc5PrgC000 = 35;       // u8, $5116
inline constexpr int kMmc5PrgE000 = 36;       // u8, $5117
// The nametable arrangement in $5105 form (2 bits per nametable: 0-1 the console's pages,
// 2 the fill page, 3 ExRAM), kept current from power-up on so a state load can rebuild it;
// valid only while the marker byte holds kMmc5NametableMarker.
inline constexpr int kMmc5NametableMap = 37;
inline constexpr int kMmc5NametableMapValid = 38;
inline constexpr uint8_t kMmc5NametableMarker = 0xA5;
// The sound registers: per pulse $5000, $5002, $5003 and the length counter (4 x u8 each),
// then $5015, $5010 and $5011.
inline constexpr int kMmc5SoundPulses = 40;
inline constexpr int kMmc5SoundStatus = 48;
inline constexpr int kMmc5SoundPcmMode = 49;
inline constexpr int kMmc5SoundPcm = 50;

}  // namespace quil
