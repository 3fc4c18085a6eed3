// The cycle-accurate model's part of a state file: the added section "QCYC".
//
// It holds what the documented sections cannot: the clock, the CPU's interrupt sampling, DMA and
// open bus, and where the picture unit stands in its frame. A state with the section is a
// cycle-accurate state; one without is a scanline state. Fields are written one by one in
// little-endian order; loading checks every field before anything changes.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

inline constexpr char kCycleSectionTag[5] = "QCYC";
// Room for the payload, whatever the units add to it.
inline constexpr uint32_t kCycleSectionLargest = 1024;

// The bytes of the section after its length word and tag.
uint32_t CycleSectionPayloadBytes();
// Writes the payload (CycleSectionPayloadBytes() bytes) for the console as it stands.
void WriteCycleSection(const Console& c, uint8_t* out);
// Decodes a payload; false when a field is out of range for this console. With apply set and a
// valid payload, the console takes it over: the cycle-accurate model's state and its handlers;
// its units reschedule themselves at the first cycle that runs.
bool ReadCycleSection(Console& c, const uint8_t* in, bool apply);
// Switches a console without the section (a scanline state was loaded) to the scanline model.
void LeaveCycleModel(Console& c);

}  // namespace quil
