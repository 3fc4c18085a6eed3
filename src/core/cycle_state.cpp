#include "core/cycle_state.h"

#include "core/cycle_frame_loop.h"
#include "ppu/dot_ppu.h"

namespace quil {

namespace {

constexpr uint8_t kSectionVersion = 1;

// What the section holds, gathered so that a load can be checked whole before it is applied.
struct CycleModelState {
    CycleClock clock;
    DotPpu dotPpu;
};

// Visits every stored field in file order; the writer and the reader below share it.
template <typename Visitor>
void VisitFields(CycleModelState& m, Visitor& v) {
    CycleClock& k = m.clock;
    v.U64(k.master);
    v.U64(k.cpuCycle);
    v.U8(k.openBus);
    v.U8(k.irqLines);
    v.Bool(k.nmiLine);
    v.Bool(k.nmiLinePrevious);
    v.Bool(k.nmiEdge);
    v.Bool(k.nmiDetected);
    v.Bool(k.irqDetected);
    v.Bool(k.pollPrevious);
    v.Bool(k.pollLast);
    v.Bool(k.interruptDue);
    v.U8(k.dmaPending);
    v.U8(k.oamDmaPage);
    v.U16(k.dmcDmaAddress);
    v.Bool(k.halted);
    DotPpu& p = m.dotPpu;
    v.U32(p.line);
    v.U32(p.dot);
    v.U64(p.master);
    v.Bool(p.oddFrame);
}

struct Counter {
    uint32_t bytes = 1;  // the version byte
    void U8(uint8_t&) { bytes += 1; }
    void Bool(bool&) { bytes += 1; }
    void U16(uint16_t&) { bytes += 2; }
    void U32(uint32_t&) { bytes += 4; }
    void U64(uint64_t&) { bytes += 8; }
};

struct Writer {
    uint8_t* out;
    void Put(uint64_t v, int n) {
        for (int i = 0; i < n; ++i) *out++ = static_cast<uint8_t>(v >> (8 * i));
    }
    void U8(uint8_t& v) { Put(v, 1); }
    void Bool(bool& v) { Put(v ? 1 : 0, 1); }
    void U16(uint16_t& v) { Put(v, 2); }
    void U32(uint32_t& v) { Put(v, 4); }
    void U64(uint64_t& v) { Put(v, 8); }
};

struct Reader {
    const uint8_t* in;
    bool valid = true;
    uint64_t Get(int n) {
        uint64_t v = 0;
        for (int i = 0; i < n; ++i) v |= uint64_t{*in++} << (8 * i);
        return v;
    }
    void U8(uint8_t& v) { v = static_cast<uint8_t>(Get(1)); }
    void Bool(bool& v) {
        const uint64_t b = Get(1);
        if (b > 1) valid = false;
        v = b != 0;
    }
    void U16(uint16_t& v) { v = static_cast<uint16_t>(Get(2)); }
    void U32(uint32_t& v) { v = static_cast<uint32_t>(Get(4)); }
    void U64(uint64_t& v) { v = Get(8); }
};

// Positions a damaged file could make harmful: the picture unit's line and dot, and its time
// against the clock's, which bounds the work of the next catch-up to less than a frame.
bool InRange(const Console& c, const CycleModelState& m) {
    const DotPpu& p = m.dotPpu;
    const uint64_t dotTicks = m.clock.ppuDivider;
    const uint64_t frameTicks = uint64_t{341} * LinesPerFrame(c) * dotTicks;
    if (p.line >= LinesPerFrame(c) || p.dot > 340) return false;
    if (p.master > m.clock.master + frameTicks || p.master + frameTicks < m.clock.master) {
        return false;
    }
    return (m.clock.dmaPending & ~(kDmaOam | kDmaDmc)) == 0;
}

}  // namespace

uint32_t CycleSectionPayloadBytes() {
    CycleModelState m;
    Counter counter;
    VisitFields(m, counter);
    return counter.bytes;
}

void WriteCycleSection(const Console& c, uint8_t* out) {
    CycleModelState m{c.clock, c.dotPpu};
    *out++ = kSectionVersion;
    Writer w{out};
    VisitFields(m, w);
}

bool ReadCycleSection(Console& c, const uint8_t* in, bool apply) {
    if (*in++ != kSectionVersion) return false;
    CycleModelState m;
    // The dividers come from the cartridge's region, not from the file.
    m.clock.cpuDivider = c.cart.region == 1 ? 16 : 12;
    m.clock.ppuDivider = c.cart.region == 1 ? 5 : 4;
    Reader r{in};
    VisitFields(m, r);
    if (!r.valid || !InRange(c, m)) return false;
    if (!apply) return true;

    const bool switched = c.model != TimingModel::kCycleAccurate;
    c.model = TimingModel::kCycleAccurate;
    c.clock = m.clock;
    c.dotPpu = m.dotPpu;
    c.ppu.state.scanline = c.dotPpu.line;
    if (switched) InstallModelHandlers(c);
    // The units are woken at the first cycle to ask for their next events from where they
    // stand (the rest of the console is still being restored now).
    c.clock.ppuEventAt = c.clock.apuEventAt = 0;
    c.clock.boardEventAt = kNoEvent;
    UpdateEventAt(c.clock);
    return true;
}

void LeaveCycleModel(Console& c) {
    if (c.model == TimingModel::kScanline) return;
    c.model = TimingModel::kScanline;
    InstallModelHandlers(c);
}

}  // namespace quil
