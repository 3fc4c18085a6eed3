// A console whose whole 64 KB address space is one flat memory image: no picture unit, no
// sound unit, no ports. The headless runner uses it for raw images such as CPU test suites,
// and the CPU tests for small programs placed anywhere.
#pragma once

#include <cstdint>

#include "core/console.h"

namespace quil {

inline constexpr uint32_t kFlatMemorySize = 0x10000;

// Maps image (kFlatMemorySize bytes, owned by the caller and outliving the mapping) over the
// whole address space: the bank windows point into it and every read and write handler
// accesses it. $0000-$07FF live in the console RAM, which the CPU reads directly for zero page
// and stack, so the image's first 2 KB are copied there and mirrored back on every write
// through the bus. Registers are not touched.
void MapFlatMemory(Console& c, uint8_t* image);

// Runs one instruction on a flat-memory console. Zero-page and stack writes reach only the
// console RAM, so before an instruction that could fetch code or a JMP pointer from pages 0-1
// through the windows, those pages are copied into the image first.
void StepFlatInstruction(Console& c);

// The byte at address as the CPU would read it, for reports after a run.
uint8_t PeekFlatMemory(const Console& c, uint16_t address);

}  // namespace quil
