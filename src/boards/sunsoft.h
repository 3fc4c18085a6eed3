// The Sunsoft boards: Sunsoft 4 (mapper 68, 2 KB CHR pages and nametables from CHR ROM) and
// FME-7 (mapper 69, command/parameter registers and a CPU-cycle interrupt counter, and the sound
// registers of the Sunsoft 5B, its variant with a sound chip).
#pragma once

#include "core/console.h"

namespace quil {

void Sunsoft4PowerUp(Console& c);  // mapper 68
void Fme7PowerUp(Console& c);      // mapper 69

// BoardRegisters layout of Sunsoft 4 (all u32).
inline constexpr int kSunsoft4NtReg1 = 0;   // $D000: CHR ROM 1 KB page (minus 128), nametable 2
inline constexpr int kSunsoft4NtReg0 = 4;   // $C000: the same for nametable 1
inline constexpr int kSunsoft4Control = 8;  // $E000: bits 0-1 mirroring, bit 4 CHR ROM nametables

// BoardRegisters layout of FME-7.
inline constexpr int kFme7Command = 0;     // u8, 0-15
inline constexpr int kFme7IrqControl = 4;  // u32, nonzero runs the counter
inline constexpr int kFme7IrqCounter = 8;  // i32, CPU cycles
// What command 8 put at $6000 (u8 each), so a state load can rebuild it: 0 save RAM, 1 ROM, and
// the 8 KB ROM bank shown.
inline constexpr int kFme7RomAt6000 = 12;
inline constexpr int kFme7BankAt6000 = 13;
// The Sunsoft 5B's sound: the selected register (u8) and the sixteen registers written.
inline constexpr int kFme7SoundAddress = 14;
inline constexpr int kFme7SoundRegisters = 16;

}  // namespace quil
