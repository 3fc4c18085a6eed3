// The save-state serialiser: one routine per section, each run in a direction over a memory
// stream, so the same code writes and reads the same fields in the same order.
//
// File layout (all numbers little-endian; each section starts with its length in bytes, the
// length word included):
//   header   "QST" and a version byte ($60 written; $60, $61 and $48 read)
//   CPU      10,272 bytes (registers, cycle counter, PRG banks of windows 4-7, RAM, save RAM),
//            or 2,080 without save RAM when the board keeps its own RAM (saved in the tail)
//   picture  4,440 bytes with CHR ROM, 12,632 with CHR RAM (which it holds); a length of 0
//            marks the older 16,696-byte layout
//   a spare word (0)
//   sound    160 bytes
//   tail     140 bytes (ports, the board's register block), plus the board RAM when there is one
//   added    only for cartridges with CHR RAM the picture section does not hold (more than 8 KB,
//            or CHR RAM beside CHR ROM): length, "QCHR", those bytes; board RAM beyond the tail's
//            ("QPRG"); the cycle-accurate model's state ("QCYC", cycle_state.h). Absent from the
//            documented layout, which loads unchanged; readers of that layout stop before them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "core/console.h"
#include "core/cycle_state.h"

namespace quil {

inline constexpr uint32_t kStateBufferSize = 52252;  // the save buffer
inline constexpr uint8_t kStateVersion = 0x60;

inline constexpr uint32_t kCpuSectionWithSaveRam = 10272;
inline constexpr uint32_t kCpuSectionWithoutSaveRam = 2080;
inline constexpr uint32_t kPictureSectionChrRom = 4440;
inline constexpr uint32_t kPictureSectionChrRam = 12632;
inline constexpr uint32_t kPictureSectionOldLayout = 16696;  // its length word reads 0
inline constexpr uint32_t kSoundSection = 160;
inline constexpr uint32_t kTailSection = 140;       // without board RAM
inline constexpr uint32_t kAddedSectionHeader = 8;  // an added section's length word and tag
// The most the added sections hold: boards carry at most 32 KB of CHR RAM and 64 KB of board RAM,
// of which the last documented section keeps 32 KB; then the cycle-accurate model's section.
inline constexpr uint32_t kAddedSectionsLargest =
    3 * kAddedSectionHeader + 0x8000 + 0x8000 + kCycleSectionLargest;
// The most any state takes: a buffer this large holds every cartridge's state whole.
inline constexpr uint32_t kLargestState = kStateBufferSize + kAddedSectionsLargest;

// kCheck reads like kLoad but changes nothing: it finds out whether a load would be refused.
enum class StateDirection { kSave, kLoad, kCheck };

// A memory buffer and the transfer that fits the direction. A transfer that would pass the
// capacity is skipped, and so is every later one: a short file leaves the fields beyond its end
// as they were, instead of filling them with bytes from the wrong place.
struct StateStream {
    // Copies size bytes between field and the buffer (or, checking, just moves on); false when
    // it was skipped.
    bool (*transfer)(StateStream& s, void* field, uint32_t size) = nullptr;
    uint8_t* buffer = nullptr;
    uint32_t capacity = 0;
    uint32_t position = 0;
    bool ended = false;    // a transfer did not fit
    bool refused = false;  // a bank or page number does not fit the cartridge
};

// A stream over buffer for the direction. Loading and checking never write to the buffer.
StateStream MakeStateStream(StateDirection direction, uint8_t* buffer, uint32_t capacity);

// Runs the sections in file order; returns the bytes transferred. Loading first checks the whole
// stream and changes nothing when it returns 0: the magic or version is wrong, or a PRG bank or
// CHR page number (or the cycle counter) is out of range for the loaded cartridge. Otherwise the
// fields are written straight into the console and the console is fixed up (windows and pattern
// pages rebuilt, CHR RAM decoded again, mirroring, host colours, sound phases, board RAM).
uint32_t SerializeState(Console& c, StateStream& s, StateDirection direction);

// The bytes of a state file for the console as it stands.
std::vector<uint8_t> SaveStateToMemory(Console& c);
// Restores a state held in memory; false when it is refused (nothing is changed then).
bool LoadStateFromMemory(Console& c, const uint8_t* data, size_t size);

}  // namespace quil
