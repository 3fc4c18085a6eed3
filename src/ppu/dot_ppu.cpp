#include "ppu/dot_ppu.h"

#include "boards/board.h"
#include "cheats/rom_patches.h"
#include "core/frame_loop.h"
#include "ppu/ppu.h"
#include "ppu/renderer.h"
#include "sound/cycle_apu.h"

namespace quil {

namespace {

constexpr uint32_t kLastDot = 340;
constexpr uint32_t kVblankLine = 241;
constexpr uint32_t kSplitHookDot = 260;  // where the sprite fetches begin
constexpr uint8_t kStatusVblank = 0x80;
constexpr uint8_t kStatusFlags = 0xE0;  // VBL, sprite 0 hit, sprite overflow
constexpr uint8_t kControlNmi = 0x80;
constexpr uint8_t kMaskBackground = 0x08;
constexpr uint8_t kMaskRendering = 0x18;

uint32_t PreRenderLine(const Console& c) {
    return LinesPerFrame(c) - 1;
}

void UpdateNmiLine(Console& c) {
    const PpuState& s = c.ppu.state;
    c.clock.nmiLine = (s.status & kStatusVblank) && (s.control & kControlNmi);
}

bool SplitHook(const Console& c) {
    return BoardClocksMidLine(c.cart.mapper());
}

// The next dot of the current line, from `from` on, at which something happens.
uint32_t NextMilestone(const Console& c, uint32_t from) {
    const DotPpu& p = c.dotPpu;
    if (from == 0) return 0;
    if (from <= 1 && (p.line == kVblankLine || p.line == PreRenderLine(c))) return 1;
    if (from <= kSplitHookDot && SplitHook(c)) return kSplitHookDot;
    if (from <= kLastDot - 1 && p.line == PreRenderLine(c) && p.oddFrame && !c.isPal) {
        return kLastDot - 1;
    }
    return kLastDot;
}

void EndLine(Console& c) {
    DotPpu& p = c.dotPpu;
    PpuState& s = c.ppu.state;
    const uint32_t line = p.line;
    if (line < 240) {
        s.scanline = line;
        FrameLoop* loop = c.runningLoop;
        uint8_t* row =
            loop && loop->hostPixels ? loop->hostPixels + line * loop->hostPitch : nullptr;
        RenderScanline(c, row, loop ? loop->hostDepth : 0);
    }
    ApuLineEnded(c, line);
    ApplyRamCheats(c);
    if (line == PreRenderLine(c) && (s.mask & kMaskBackground)) s.renderAddress = s.latchAddress;
    p.dot = 0;
    if (++p.line >= LinesPerFrame(c)) {
        p.line = 0;
        p.oddFrame = !p.oddFrame;
    }
    s.scanline = p.line;
    if (p.line == 240) c.clock.frameDone = true;
}

// The effects of dot `dot`, which has just run.
void RunMilestone(Console& c, uint32_t dot) {
    DotPpu& p = c.dotPpu;
    PpuState& s = c.ppu.state;
    switch (dot) {
        case 0:
            if (!SplitHook(c) && c.board.scanlineHook) c.board.scanlineHook(c);
            break;
        case 1:
            if (p.line == kVblankLine) {
                s.status |= kStatusVblank;
            } else {
                s.status &= static_cast<uint8_t>(~kStatusFlags);
            }
            UpdateNmiLine(c);
            break;
        case kSplitHookDot:
            if (c.board.scanlineHook) c.board.scanlineHook(c);
            break;
        case kLastDot - 1:
            // Odd frames skip the pre-render line's last dot while rendering is on.
            if (s.mask & kMaskRendering) EndLine(c);
            break;
        default:
            EndLine(c);
            break;
    }
}

void Schedule(Console& c) {
    const DotPpu& p = c.dotPpu;
    const uint32_t ahead = NextMilestone(c, p.dot) - p.dot;
    SetPpuEvent(c.clock, p.master + uint64_t{ahead} * c.clock.ppuDivider);
}

}  // namespace

void ResetDotPpu(Console& c) {
    DotPpu& p = c.dotPpu;
    p = DotPpu{};
    p.master = c.clock.master + c.clock.ppuDivider;
    c.ppu.state.scanline = 0;
    UpdateNmiLine(c);
    Schedule(c);
}

void CatchUpPpu(Console& c) {
    DotPpu& p = c.dotPpu;
    const uint64_t now = c.clock.master;
    const uint32_t div = c.clock.ppuDivider;
    while (p.master <= now) {
        const uint64_t available = (now - p.master) / div + 1;
        const uint32_t milestone = NextMilestone(c, p.dot);
        const uint32_t needed = milestone - p.dot + 1;
        if (needed > available) {
            p.dot += static_cast<uint32_t>(available);
            p.master += available * div;
            break;
        }
        p.dot += needed;
        p.master += uint64_t{needed} * div;
        RunMilestone(c, milestone);
    }
    Schedule(c);
}

uint8_t ReadPpuRegisterCycle(Console& c, uint16_t address) {
    CatchUpPpu(c);
    const uint32_t reg = address & 7;
    if (reg != 2 && reg != 4 && reg != 7) return c.clock.openBus;
    const uint8_t v = ReadPpuRegister(c, address);
    UpdateNmiLine(c);
    return v;
}

void WritePpuRegisterCycle(Console& c, uint16_t address, uint8_t value) {
    CatchUpPpu(c);
    WritePpuRegister(c, address, value);
    UpdateNmiLine(c);
}

}  // namespace quil
