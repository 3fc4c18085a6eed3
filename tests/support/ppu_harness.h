// A console with the picture unit reset, 8 KB of CHR RAM as pattern pages 0-7 and a blank PRG
// window 7 holding the interrupt vectors: enough to drive the PPU through its registers and
// render lines without a cartridge or a CPU.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <memory>
#include <string>
#include <vector>

#include "core/console.h"

namespace quil::test {

inline constexpr uint16_t kNmiVector = 0xC123;

struct PpuHarness {
    explicit PpuHarness(int mirroring = kMirrorHorizontal);

    Console& c() { return *console; }
    PpuState& state() { return console->ppu.state; }

    std::unique_ptr<Console> console;
    std::vector<uint8_t> chrRam;     // 8 KB raw pattern bytes
    std::vector<uint8_t> chrPixels;  // 32 KB decoded form
    std::vector<uint8_t> prg;        // 8 KB behind CPU window 7 (vectors)
};

// CPU-side register access through the bus handler tables.
void Write(Console& c, uint16_t address, uint8_t value);
uint8_t Read(Console& c, uint16_t address);

// Sets the $2007 address with two $2006 writes (this also loads v and clears fine X).
void SetVideoAddress(Console& c, uint16_t address);
// Writes bytes from `address` on through $2007 (increment 1 unless control bit 2 is set).
void WriteVideo(Console& c, uint16_t address, std::initializer_list<uint8_t> bytes);
void FillVideo(Console& c, uint16_t address, uint32_t count, uint8_t value);

// Defines a pattern (tile 0-511; 256-511 are the $1000 table) from 8 rows of 8 characters
// '0'-'3', written through $2007 into CHR RAM.
void DefineTile(Console& c, uint32_t tile, const std::array<const char*, 8>& rows);
void SolidTile(Console& c, uint32_t tile, uint8_t pixel);

// Scroll as a game sets it: $2000 nametable bits, then two $2005 writes (after a $2002 read).
void SetScroll(Console& c, uint8_t control, uint8_t x, uint8_t y);
// Starts a frame the way the end of the pre-render line does: v = t.
void StartFrame(Console& c);

void SetSprite(Console& c, int index, uint8_t y, uint8_t tile, uint8_t attributes, uint8_t x);
// Moves every sprite off screen (Y = $FF).
void HideSprites(Console& c);

// Renders `line` into the frame buffer (palette RAM indices kept; host row at depth 0).
void RenderLine(Console& c, uint32_t line);
// Renders lines 0..last in order, as a frame does.
void RenderLines(Console& c, uint32_t last);
const std::array<uint8_t, 256>& FrameRow(Console& c, uint32_t line);
// The row's palette RAM indices as text, one hex digit per pixel, from `first` for `count`.
std::string RowText(Console& c, uint32_t line, uint32_t first, uint32_t count);

// Counts NMIs taken: true when PC was moved to the NMI vector since the last call (and rearms).
bool TakeNmi(Console& c);

}  // namespace quil::test
