#include "core/state_serializer.h"

#include <algorithm>
#include <cstdint>
#include <cstring>

#include "cheats/rom_patches.h"
#include "core/battery_ram.h"
#include "core/cycle_state.h"
#include "ppu/palette.h"
#include "ppu/ppu.h"

namespace quil {

namespace {

constexpr uint32_t k1k = 0x400;
constexpr uint32_t k8k = 0x2000;
constexpr uint32_t kChrRamSize = 0x2000;
constexpr uint32_t kPictureMemorySize = 0x4000;  // the older picture layout's memory image
constexpr uint32_t kPhaseMask = 0x1FFFFF;
// Written for a window or page that shows something other than PRG or CHR ROM.
constexpr uint32_t kNotInRom = 0xFFFFFFFF;
// Between frames the cycle counter holds the overshoot of the last instruction (a sprite DMA at
// most): a counter beyond this comes from a damaged file and could overflow the CPU's count.
constexpr int32_t kCycleLimit = 1 << 30;

// ---- Transfers --------------------------------------------------------------------------------

bool Fits(StateStream& s, uint32_t size) {
    if (s.ended || size > s.capacity - s.position) {
        s.ended = true;
        return false;
    }
    return true;
}

bool SaveBytes(StateStream& s, void* field, uint32_t size) {
    if (!Fits(s, size)) return false;
    std::memcpy(s.buffer + s.position, field, size);
    s.position += size;
    return true;
}

bool LoadBytes(StateStream& s, void* field, uint32_t size) {
    if (!Fits(s, size)) return false;
    std::memcpy(field, s.buffer + s.position, size);
    s.position += size;
    return true;
}

bool SkipBytes(StateStream& s, void*, uint32_t size) {
    if (!Fits(s, size)) return false;
    s.position += size;
    return true;
}

uint32_t GetLe32(const uint8_t* b) {
    return b[0] | (b[1] << 8) | (b[2] << 16) | (static_cast<uint32_t>(b[3]) << 24);
}

void PutLe32(uint8_t* b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b[i] = static_cast<uint8_t>(v >> (8 * i));
}

// Field helpers: they encode in little-endian order when saving and store only when loading.
void Bytes(StateStream& s, void* field, uint32_t size) {
    s.transfer(s, field, size);
}

template <typename T>
void Byte(StateStream& s, StateDirection d, T& field) {
    uint8_t b = static_cast<uint8_t>(field);
    if (s.transfer(s, &b, 1) && d == StateDirection::kLoad) field = b;
}

// The low 16 bits of a field.
template <typename T>
void Word16(StateStream& s, StateDirection d, T& field) {
    const auto v = static_cast<uint32_t>(field);
    uint8_t b[2] = {static_cast<uint8_t>(v), static_cast<uint8_t>(v >> 8)};
    if (s.transfer(s, b, 2) && d == StateDirection::kLoad) {
        field = static_cast<T>(b[0] | (b[1] << 8));
    }
}

// A 32-bit field: u32, i32 or f32 (its bits).
template <typename T>
void Word32(StateStream& s, StateDirection d, T& field) {
    static_assert(sizeof(T) == 4);
    uint32_t bits;
    std::memcpy(&bits, &field, 4);
    uint8_t b[4];
    PutLe32(b, bits);
    if (s.transfer(s, b, 4) && d == StateDirection::kLoad) {
        bits = GetLe32(b);
        std::memcpy(&field, &bits, 4);
    }
}

// A word the reading itself depends on (section lengths, bank and page numbers): read when
// checking as well as when loading, into value. False when it lies beyond the end.
bool LayoutWord(StateStream& s, StateDirection d, uint32_t& value) {
    uint8_t b[4];
    PutLe32(b, value);
    const uint32_t at = s.position;
    if (!s.transfer(s, b, 4)) return false;
    if (d != StateDirection::kSave) value = GetLe32(s.buffer + at);
    return true;
}

// Reserved bytes: written as zeros, read past.
void Zeros(StateStream& s, uint32_t size) {
    uint8_t zeros[4] = {};
    s.transfer(s, zeros, size);
}

// ---- Where windows and pages point ------------------------------------------------------------

// Pointers are compared as addresses: a window may point anywhere (save RAM, the empty window),
// and arithmetic between unrelated buffers is not defined.
bool InsideBuffer(const uint8_t* p, const uint8_t* base, uint64_t baseSize, uint32_t size,
                  uint64_t& offset) {
    if (!p || !base) return false;
    const auto a = reinterpret_cast<uintptr_t>(p);
    const auto b = reinterpret_cast<uintptr_t>(base);
    if (a < b || a - b + size > baseSize) return false;
    offset = a - b;
    return true;
}

uint32_t PrgBankOf(const Console& c, int window) {
    uint64_t offset;
    if (!InsideBuffer(c.bankTable[window], c.cart.prg, c.cart.prgSize, k8k, offset)) {
        return kNotInRom;
    }
    return static_cast<uint32_t>(offset / k8k);
}

bool PrgBankFits(const Console& c, uint32_t bank) {
    return c.cart.prg && uint64_t{bank} * k8k + k8k <= c.cart.prgSize;
}

uint32_t ChrPageOf(const Console& c, int page) {
    uint64_t offset;
    if (!InsideBuffer(c.ppu.pageTable[page], c.cart.chr, c.cart.chrSize, k1k, offset)) {
        return kNotInRom;
    }
    return static_cast<uint32_t>(offset / k1k);
}

bool ChrPageFits(const Console& c, uint32_t page) {
    const uint64_t end = uint64_t{page} + 1;
    return c.cart.chr && end * k1k <= c.cart.chrSize && end * 4 * k1k <= c.cart.chrCache.size();
}

// Boards with board RAM of kind 2 or 3 map it into the PRG windows and rebuild those windows
// themselves after a load; a window that showed RAM has no bank number to restore.
bool BoardRebuildsWindows(const Console& c) {
    return c.cart.boardRamKind == 2 || c.cart.boardRamKind == 3;
}

// Boards that show their own copy of PRG banks (see CartridgeImage::prgCopy) rebuild it from
// their registers after a load; a window that showed the copy has no bank number to restore.
bool BoardCopiesPrg(const Console& c) {
    return !c.cart.prgCopy.empty() && c.board.stateFixup;
}

// Pattern memory is the 8 KB of CHR RAM: on cartridges without CHR ROM, and on boards that map
// CHR RAM although their image carries CHR ROM (their pattern memory is kept in the file too).
bool PatternMemoryIsRam(const Console& c) {
    return c.cart.chrBanks == 0 || !c.ppu.hasChrRom;
}

// The 8 KB of CHR RAM the picture section holds: the first 8 KB of a larger CHR RAM.
uint8_t* ChrRamOf(Console& c) {
    return c.cart.chrRam.size() >= kChrRamSize ? c.cart.chrRam.data() : nullptr;
}

// CHR RAM the documented sections do not hold: beyond the first 8 KB, or all of it when the
// picture section is in its CHR ROM form (CHR RAM beside CHR ROM). It goes to the added section.
uint32_t ExtraChrRamOffset(const Console& c) {
    return PatternMemoryIsRam(c) ? kChrRamSize : 0;
}

uint32_t ExtraChrRamBytes(const Console& c) {
    const auto size = static_cast<uint32_t>(c.cart.chrRam.size());
    const uint32_t offset = ExtraChrRamOffset(c);
    return size > offset ? size - offset : 0;
}

// Board RAM the last section does not hold (MMC5's 64 KB beyond its first 32 KB).
uint32_t ExtraBoardRamBytes(const Console& c) {
    const uint32_t held = BoardRamBytes(c.cart);
    const auto size = static_cast<uint32_t>(c.cart.boardRam.size());
    return held && size > held ? size - held : 0;
}

// ---- Sections ---------------------------------------------------------------------------------

bool SerializeHeader(StateStream& s, StateDirection d) {
    uint8_t header[4] = {'Q', 'S', 'T', kStateVersion};
    const uint32_t at = s.position;
    if (!s.transfer(s, header, 4)) return false;
    if (d == StateDirection::kSave) return true;
    const uint8_t* h = s.buffer + at;
    const uint8_t version = h[3];
    return std::memcmp(h, "QST", 3) == 0 && (version == 0x60 || version == 0x61 || version == 0x48);
}

void SerializeCpu(Console& c, StateStream& s, StateDirection d) {
    const bool save = d == StateDirection::kSave;
    uint32_t length = BoardRamBytes(c.cart) ? kCpuSectionWithoutSaveRam : kCpuSectionWithSaveRam;
    LayoutWord(s, d, length);

    CpuState& cpu = c.cpu;
    Byte(s, d, cpu.A);
    Byte(s, d, cpu.X);
    Byte(s, d, cpu.Y);
    Byte(s, d, cpu.S);
    Byte(s, d, cpu.P);
    Zeros(s, 1);
    Word16(s, d, cpu.PC);
    auto cycles = static_cast<uint32_t>(cpu.cycles);
    if (LayoutWord(s, d, cycles) && !save) {
        const auto value = static_cast<int32_t>(cycles);
        if (value > kCycleLimit || value < -kCycleLimit) {
            s.refused = true;
        } else if (d == StateDirection::kLoad) {
            cpu.cycles = value;
        }
    }

    // Windows 4-7 as 8 KB bank numbers from the first PRG byte.
    for (int w = 4; w < 8; ++w) {
        uint32_t bank = save ? PrgBankOf(c, w) : 0;
        if (!LayoutWord(s, d, bank) || save) continue;
        if (PrgBankFits(c, bank)) {
            if (d == StateDirection::kLoad) c.bankTable[w] = c.cart.prg + bank * k8k;
        } else if (!BoardRebuildsWindows(c) && !(bank == kNotInRom && BoardCopiesPrg(c))) {
            s.refused = true;
        }
    }

    Bytes(s, c.ram.data(), kRamSize);
    if (length == kCpuSectionWithSaveRam) {
        Bytes(s, c.cart.saveRam.data(), static_cast<uint32_t>(c.cart.saveRam.size()));
    }
}

void SerializeChrRam(Console& c, StateStream& s) {
    if (uint8_t* ram = ChrRamOf(c)) {
        Bytes(s, ram, kChrRamSize);
        return;
    }
    // No CHR RAM behind this cartridge: written as zeros, read past.
    std::vector<uint8_t> scratch(kChrRamSize);
    Bytes(s, scratch.data(), kChrRamSize);
}

// The older layout: after sprite memory, a 16 KB image of picture memory. Only ever read.
void SerializeOldPictureMemory(Console& c, StateStream& s, StateDirection d) {
    if (d == StateDirection::kSave) return;
    std::vector<uint8_t> memory(kPictureMemorySize);
    if (!s.transfer(s, memory.data(), kPictureMemorySize) || d != StateDirection::kLoad) return;
    PpuState& p = c.ppu.state;
    if (uint8_t* ram = ChrRamOf(c); ram && PatternMemoryIsRam(c)) {
        std::memcpy(ram, memory.data(), kChrRamSize);
    }
    std::memcpy(p.nametableRam.data(), memory.data() + 0x2000, p.nametableRam.size());
    std::memcpy(p.paletteRam.data(), memory.data() + 0x3F00, p.paletteRam.size());
}

void SerializePicture(Console& c, StateStream& s, StateDirection d) {
    const bool save = d == StateDirection::kSave;
    const bool ramPatterns = PatternMemoryIsRam(c);
    uint32_t length = ramPatterns ? kPictureSectionChrRam : kPictureSectionChrRom;
    LayoutWord(s, d, length);

    PpuState& p = c.ppu.state;
    Byte(s, d, p.control);
    Byte(s, d, p.mask);
    Byte(s, d, p.status);
    Byte(s, d, p.oamAddress);
    Zeros(s, 1);
    Byte(s, d, p.fineX);
    Byte(s, d, p.mirroringMode);
    Byte(s, d, p.writeToggle);
    Byte(s, d, p.readBuffer);
    Byte(s, d, p.lastScrollY);
    Word16(s, d, p.renderAddress);
    Word16(s, d, p.latchAddress);
    Word16(s, d, p.dataAddress);
    Word32(s, d, p.scanline);

    // Pattern pages 0-7 as 1 KB CHR ROM page numbers; zeros (and skipped) with CHR RAM.
    for (int page = 0; page < 8; ++page) {
        uint32_t number = save && !ramPatterns ? ChrPageOf(c, page) : 0;
        if (!LayoutWord(s, d, number) || save || ramPatterns) continue;
        // A page that showed no CHR ROM (CHR RAM beside it) is rebuilt by the board's fix-up.
        if (number == kNotInRom && c.board.stateFixup) continue;
        if (!ChrPageFits(c, number)) {
            s.refused = true;
        } else if (d == StateDirection::kLoad) {
            MapChrPage(c, page, c.cart.chr + number * k1k,
                       c.cart.chrCache.data() + size_t{number} * 4 * k1k);
        }
    }

    Bytes(s, p.oam.data(), static_cast<uint32_t>(p.oam.size()));
    if (length == 0) {
        SerializeOldPictureMemory(c, s, d);
        return;
    }
    if (length == kPictureSectionChrRam) SerializeChrRam(c, s);
    Bytes(s, p.nametableRam.data(), static_cast<uint32_t>(p.nametableRam.size()));
    Bytes(s, p.paletteRam.data(), static_cast<uint32_t>(p.paletteRam.size()));
}

void SerializePulse(StateStream& s, StateDirection d, PulseChannel& p) {
    Word32(s, d, p.registers);
    Word32(s, d, p.length);
    Word32(s, d, p.period);
    Word32(s, d, p.phase);
    Word32(s, d, p.volume);
    Word32(s, d, p.envelopeDivider);
    Word32(s, d, p.envelopeStart);
    Word32(s, d, p.sweepDivider);
}

void SerializeSound(Console& c, StateStream& s, StateDirection d) {
    uint32_t length = kSoundSection;  // read past: the fields are the same whatever it says
    LayoutWord(s, d, length);

    ApuState& a = c.apu.state;
    Byte(s, d, a.status);
    Zeros(s, 3);
    SerializePulse(s, d, a.pulse[0]);
    SerializePulse(s, d, a.pulse[1]);

    TriangleChannel& t = a.triangle;
    Word32(s, d, t.registers);
    Word32(s, d, t.length);
    Word32(s, d, t.linear);
    Word32(s, d, t.counting);
    Word32(s, d, t.holdOff);
    Word32(s, d, t.phase);

    NoiseChannel& n = a.noise;
    Word32(s, d, n.registers);
    Word32(s, d, n.length);
    Word32(s, d, n.negative);
    Word32(s, d, n.countdown);
    Word32(s, d, n.volume);
    Word32(s, d, n.envelopeDivider);

    DmcChannel& m = a.dmc;
    for (uint8_t& r : m.registers) Byte(s, d, r);
    Word32(s, d, m.reserved0);
    Word32(s, d, m.reserved1);
    Word32(s, d, m.address);
    Word32(s, d, m.bitMask);
    Word32(s, d, m.remaining);
    Word32(s, d, m.dac);
    Word32(s, d, m.reserved2);
    Word32(s, d, m.reserved3);
    Word32(s, d, m.fraction);
}

void SerializeTail(Console& c, StateStream& s, StateDirection d) {
    const uint32_t boardRam = BoardRamBytes(c.cart);
    uint32_t length = kTailSection + boardRam;
    LayoutWord(s, d, length);

    ControllerPorts& ports = c.ports;
    Byte(s, d, ports.strobe);
    Byte(s, d, ports.padState[0]);
    Byte(s, d, ports.padState[1]);
    Byte(s, d, ports.shiftMask[0]);
    Byte(s, d, ports.shiftMask[1]);
    Bytes(s, c.board.registers.data(), static_cast<uint32_t>(c.board.registers.size()));
    Zeros(s, 3);
    // The size comes from the cartridge, not from the file.
    if (boardRam && length != kTailSection) Bytes(s, c.cart.boardRam.data(), boardRam);
}

// The added sections, after the documented ones and only when there is something for them: CHR
// RAM that the picture section does not hold ("QCHR"), then board RAM beyond what the last section
// holds ("QPRG"). Each starts with its length word and its tag; a file without them (every file of
// the documented layout) leaves that RAM as it is, and readers of the documented layout stop before
// them.
void SerializeAddedSection(StateStream& s, StateDirection d, const char (&tag)[5], uint8_t* data,
                           uint32_t bytes) {
    if (bytes == 0) return;
    const uint32_t expected = kAddedSectionHeader + bytes;
    if (d == StateDirection::kSave) {
        uint8_t header[kAddedSectionHeader] = {0, 0, 0, 0, 0, 0, 0, 0};
        PutLe32(header, expected);
        std::memcpy(header + 4, tag, 4);
        if (s.transfer(s, header, kAddedSectionHeader)) s.transfer(s, data, bytes);
        return;
    }
    if (s.ended || s.capacity - s.position < expected) return;
    const uint8_t* h = s.buffer + s.position;
    if (GetLe32(h) != expected || std::memcmp(h + 4, tag, 4) != 0) return;
    s.position += kAddedSectionHeader;
    s.transfer(s, data, bytes);
}

// The cycle-accurate model's section ("QCYC"), last: written only by that model. Loading a file
// without it runs the scanline model from then on; a damaged one is refused.
void SerializeCycleSection(Console& c, StateStream& s, StateDirection d) {
    const uint32_t expected = kAddedSectionHeader + CycleSectionPayloadBytes();
    if (d == StateDirection::kSave) {
        if (c.model != TimingModel::kCycleAccurate) return;
        uint8_t section[kAddedSectionHeader + kCycleSectionLargest];
        PutLe32(section, expected);
        std::memcpy(section + 4, kCycleSectionTag, 4);
        WriteCycleSection(c, section + kAddedSectionHeader);
        s.transfer(s, section, expected);
        return;
    }
    const bool present = !s.ended && s.capacity - s.position >= expected &&
                         GetLe32(s.buffer + s.position) == expected &&
                         std::memcmp(s.buffer + s.position + 4, kCycleSectionTag, 4) == 0;
    if (!present) {
        if (d == StateDirection::kLoad) LeaveCycleModel(c);
        return;
    }
    if (!ReadCycleSection(c, s.buffer + s.position + kAddedSectionHeader,
                          d == StateDirection::kLoad)) {
        s.refused = true;
        return;
    }
    s.position += expected;
}

void SerializeAddedSections(Console& c, StateStream& s, StateDirection d) {
    SerializeAddedSection(s, d, "QCHR", c.cart.chrRam.data() + ExtraChrRamOffset(c),
                          ExtraChrRamBytes(c));
    SerializeAddedSection(s, d, "QPRG", c.cart.boardRam.data() + BoardRamBytes(c.cart),
                          ExtraBoardRamBytes(c));
    SerializeCycleSection(c, s, d);
}

uint32_t RunSections(Console& c, StateStream& s, StateDirection d) {
    if (!SerializeHeader(s, d)) return 0;
    SerializeCpu(c, s, d);
    SerializePicture(c, s, d);
    Zeros(s, 4);  // the spare word
    SerializeSound(c, s, d);
    SerializeTail(c, s, d);
    SerializeAddedSections(c, s, d);
    return s.position;
}

// ---- After a load -----------------------------------------------------------------------------

// Decodes the whole CHR RAM into its pixel form (the layout of DecodeChrRom).
void DecodeChrRam(Console& c) {
    const std::vector<uint8_t>& ram = c.cart.chrRam;
    std::vector<uint8_t>& pixels = c.cart.chrRamPixels;
    const size_t size = ram.size() & ~size_t{15};
    if (pixels.size() < 4 * size) return;
    uint8_t* out = pixels.data();
    for (size_t tile = 0; tile < size; tile += 16) {
        for (int row = 0; row < 8; ++row) {
            const uint8_t lo = ram[tile + row];
            const uint8_t hi = ram[tile + row + 8];
            for (int col = 0; col < 8; ++col) {
                *out++ =
                    static_cast<uint8_t>(((lo >> (7 - col)) & 1) | (((hi >> (7 - col)) & 1) << 1));
            }
        }
    }
}

void FixUpAfterLoad(Console& c) {
    Ppu& ppu = c.ppu;
    if (!c.cart.chrRam.empty()) DecodeChrRam(c);
    // A four-screen cartridge stays four-screen whatever the file says.
    int mode = ppu.state.mirroringMode;
    if (c.cart.flags & kFlagFourScreen) mode = kMirrorFourScreen;
    SetMirroring(c, mode);
    for (uint8_t& colour : ppu.state.paletteRam) colour &= 63;
    RebuildHostColours(c);
    // A late NMI is always taken or dropped before the frame ends, when states are taken.
    ppu.nmiPending = 0;

    ApuState& a = c.apu.state;
    a.pulse[0].phase &= kPhaseMask;
    a.pulse[1].phase &= kPhaseMask;
    a.triangle.phase &= kPhaseMask;

    if (!BoardRebuildsWindows(c)) {
        c.bankTable[3] = c.cart.saveRam.data();
        c.windowMask[3] = 0x1FFF;
    }
    // Boards whose mapping is not all in the windows and pages saved above rebuild it here.
    if (c.board.stateFixup) c.board.stateFixup(c);
}

}  // namespace

StateStream MakeStateStream(StateDirection direction, uint8_t* buffer, uint32_t capacity) {
    StateStream s;
    switch (direction) {
        case StateDirection::kSave:
            s.transfer = SaveBytes;
            break;
        case StateDirection::kLoad:
            s.transfer = LoadBytes;
            break;
        case StateDirection::kCheck:
            s.transfer = SkipBytes;
            break;
    }
    s.buffer = buffer;
    s.capacity = buffer ? capacity : 0;
    return s;
}

uint32_t SerializeState(Console& c, StateStream& s, StateDirection direction) {
    if (direction != StateDirection::kLoad) {
        const uint32_t n = RunSections(c, s, direction);
        return s.refused ? 0 : n;
    }
    // Every number that becomes a pointer is checked before anything is changed.
    StateStream check = MakeStateStream(StateDirection::kCheck, s.buffer, s.capacity);
    check.position = s.position;
    if (RunSections(c, check, StateDirection::kCheck) == 0 || check.refused) return 0;

    // Windows change under any ROM patches: lift them first, put them back into the new banks.
    RemoveRomPatches(c);
    const uint32_t n = RunSections(c, s, StateDirection::kLoad);
    FixUpAfterLoad(c);
    ApplyRomPatches(c);
    return n;
}

std::vector<uint8_t> SaveStateToMemory(Console& c) {
    const uint32_t capacity = kStateBufferSize + 3 * kAddedSectionHeader + ExtraChrRamBytes(c) +
                              ExtraBoardRamBytes(c) + CycleSectionPayloadBytes();
    std::vector<uint8_t> buffer(capacity);
    StateStream s = MakeStateStream(StateDirection::kSave, buffer.data(), capacity);
    buffer.resize(SerializeState(c, s, StateDirection::kSave));
    return buffer;
}

bool LoadStateFromMemory(Console& c, const uint8_t* data, size_t size) {
    const auto capacity = static_cast<uint32_t>(std::min<size_t>(size, UINT32_MAX));
    // A loading stream only reads its buffer.
    StateStream s =
        MakeStateStream(StateDirection::kLoad, const_cast<uint8_t*>(data), data ? capacity : 0);
    return SerializeState(c, s, StateDirection::kLoad) != 0;
}

}  // namespace quil
