// The byte layout of a state file: every section at its offset with its length, every field where
// other programs' files put it, for cartridges with CHR ROM, CHR RAM and board RAM; the older
// picture layout and the accepted versions.
#include <gtest/gtest.h>

#include <cstring>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "core/bus.h"
#include "core/state_serializer.h"
#include "ppu/ppu.h"
#include "support/state_rig.h"

namespace quil::test {
namespace {

using Bytes = std::vector<uint8_t>;

// Reads a little-endian 32-bit word. The top byte is cast first because shifting a promoted int
// byte of 0x80 or more by 24 would overflow a signed int. b.at throws if a length read from the
// state points past the buffer, so a wrong section length fails the test instead of reading out of
// bounds.
uint32_t U32(const Bytes& b, size_t at) {
    return b.at(at) | (b.at(at + 1) << 8) | (b.at(at + 2) << 16) |
           (static_cast<uint32_t>(b.at(at + 3)) << 24);
}
// Returns a 32-bit value so it compares directly with unsigned literals such as 0xABCDu.
uint32_t U16(const Bytes& b, size_t at) {
    return b.at(at) | (b.at(at + 1) << 8);
}
// Writes v little-endian over four existing bytes; OldLayout uses it to zero the picture section's
// length word.
void PutU32(Bytes& b, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.at(at + i) = static_cast<uint8_t>(v >> (8 * i));
}
// Copies the float's bit pattern so float fields can be compared with the 32-bit words in the
// state.
uint32_t FloatBits(float f) {
    uint32_t bits;
    std::memcpy(&bits, &f, 4);
    return bits;
}

// Gives every saved field a value of its own.
void FillFields(Console& c) {
    c.cpu.A = 0x11, c.cpu.X = 0x22, c.cpu.Y = 0x33, c.cpu.S = 0x44, c.cpu.P = 0x65;
    c.cpu.PC = 0xABCD;
    c.cpu.cycles = 0x00012345;
    // The index is multiplied and wraps modulo 256, so neighbouring bytes differ and a shifted
    // copy would not match.
    for (size_t i = 0; i < c.ram.size(); ++i) c.ram[i] = static_cast<uint8_t>(i * 7);
    for (size_t i = 0; i < c.cart.saveRam.size(); ++i) {
        c.cart.saveRam[i] = static_cast<uint8_t>(i * 13 + 1);
    }
    PpuState& p = c.ppu.state;
    p.control = 0x81, p.mask = 0x1E, p.status = 0xC0, p.oamAddress = 0x10, p.fineX = 5;
    p.writeToggle = 1, p.readBuffer = 0x99, p.lastScrollY = 0x77;
    SetMirroring(c, kMirrorVertical);
    // The scanline is stored as a 32-bit word, checked at picture+20.
    p.renderAddress = 0x1234, p.latchAddress = 0x2345, p.dataAddress = 0x3456, p.scanline = 240;
    for (size_t i = 0; i < p.oam.size(); ++i) p.oam[i] = static_cast<uint8_t>(i);
    for (size_t i = 0; i < p.nametableRam.size(); ++i) {
        p.nametableRam[i] = static_cast<uint8_t>(i ^ 0x5A);
    }
    for (size_t i = 0; i < p.paletteRam.size(); ++i) p.paletteRam[i] = static_cast<uint8_t>(i + 3);
    for (size_t i = 0; i < c.cart.chrRam.size(); ++i) {
        c.cart.chrRam[i] = static_cast<uint8_t>(i * 3 + (i >> 8));
    }

    ApuState& a = c.apu.state;
    a.status = 0x1F;
    for (int n = 0; n < 2; ++n) {
        PulseChannel& q = a.pulse[n];
        // Each pulse field gets base + 1 to base + 8 in declaration order. For n = 1 the fields
        // are 0x201..0x208, which the check reads at sound+8+32+4f, so field 2 is at sound+48.
        const uint32_t base = 0x100 * (n + 1);
        q.registers = base + 1, q.length = static_cast<int32_t>(base + 2), q.period = base + 3;
        q.phase = base + 4, q.volume = base + 5, q.envelopeDivider = base + 6;
        q.envelopeStart = base + 7, q.sweepDivider = base + 8;
    }
    // The six triangle fields 0x301..0x306 are expected as consecutive words from sound+72.
    a.triangle = {0x301, 0x302, 0x303, 0x304, 0x305, 0x306};
    a.noise.registers = 0x401, a.noise.length = 0x402, a.noise.negative = 0x403;
    // The fourth noise field is a float, so its word is FloatBits(1.5f) and not 0x404.
    a.noise.countdown = 1.5f, a.noise.volume = 0x405, a.noise.envelopeDivider = 0x406;
    DmcChannel& m = a.dmc;
    // These four register bytes are read back as the single word 0xD3D2D1D0 at sound+120 because
    // the word is little-endian.
    m.registers = {0xD0, 0xD1, 0xD2, 0xD3};
    m.reserved0 = 0x501, m.reserved1 = 0x502, m.address = 0xC123, m.bitMask = 0x10;
    // A dac of -7 is checked as its two's-complement 32-bit word.
    m.remaining = 0x505, m.dac = -7, m.reserved2 = 0x507, m.reserved3 = 0x508;
    m.fraction = 0.25f;

    // Strobe, both pad bytes and both shift masks make up the five bytes at tail+4.
    c.ports.strobe = 1, c.ports.padState = {0xA5, 0x5A}, c.ports.shiftMask = {0x04, 0x08};
    for (size_t i = 0; i < c.board.registers.size(); ++i) {
        c.board.registers[i] = static_cast<uint8_t>(0xFF - i);
    }
    for (size_t i = 0; i < c.cart.boardRam.size(); ++i) {
        c.cart.boardRam[i] = static_cast<uint8_t>(i * 5 + (i >> 10));
    }
}

// Where every window and page points, as (buffer, offset) pairs that compare across consoles.
std::vector<std::pair<int, intptr_t>> Mappings(const Console& c) {
    // Raw pointers differ between two consoles, so each pointer is turned into (index of the
    // buffer it falls in, offset into it). A pointer outside all nine buffers becomes {-1, 0}.
    auto where = [&](const uint8_t* p) -> std::pair<int, intptr_t> {
        const auto a = reinterpret_cast<intptr_t>(p);
        auto in = [&](const uint8_t* base, size_t size) {
            const auto b = reinterpret_cast<intptr_t>(base);
            // The range is half-open. A null base, such as an empty buffer's data, never matches.
            return base && a >= b && a < b + static_cast<intptr_t>(size);
        };
        const CartridgeImage& k = c.cart;
        // The position in this list is the buffer index reported, so both consoles must list
        // buffers in the same order.
        const std::pair<const uint8_t*, size_t> buffers[] = {
            {k.prg, k.prgSize},
            {k.chr, k.chrSize},
            {k.chrCache.data(), k.chrCache.size()},
            {k.chrRam.data(), k.chrRam.size()},
            {k.chrRamPixels.data(), k.chrRamPixels.size()},
            {k.saveRam.data(), k.saveRam.size()},
            {k.boardRam.data(), k.boardRam.size()},
            {c.ppu.state.nametableRam.data(), c.ppu.state.nametableRam.size()},
            {c.ram.data(), c.ram.size()}};
        for (int i = 0; i < 9; ++i) {
            if (in(buffers[i].first, buffers[i].second)) {
                return {i, a - reinterpret_cast<intptr_t>(buffers[i].first)};
            }
        }
        return {-1, 0};
    };
    std::vector<std::pair<int, intptr_t>> out;
    // The bank table, PPU page table and pattern pixel pointers are concatenated, so one
    // comparison covers every mapping.
    for (const uint8_t* p : c.bankTable) out.push_back(where(p));
    for (const uint8_t* p : c.ppu.pageTable) out.push_back(where(p));
    for (const uint8_t* p : c.ppu.patternPixels) out.push_back(where(p));
    return out;
}

struct Offsets {
    size_t cpu, picture, spare, sound, tail, end;
};

// Each section starts with a 32-bit length that counts the length word itself. The spare section
// is taken as a fixed 4 bytes. For the ChrRom form: cpu 4, picture 4+10272=10276, spare
// 10276+4440=14716, sound 14720, tail 14720+160=14880, end 14880+140=15020, the expected file
// size.
Offsets Sections(const Bytes& s) {
    Offsets o{};
    o.cpu = 4;
    o.picture = o.cpu + U32(s, o.cpu);
    o.spare = o.picture + U32(s, o.picture);
    o.sound = o.spare + 4;
    o.tail = o.sound + U32(s, o.sound);
    o.end = o.tail + U32(s, o.tail);
    return o;
}

// The fields every form shares.
void ExpectCommonFields(const Console& c, const Bytes& s, const Offsets& o) {
    // Three magic bytes, then the version byte 0x60 that the current writer emits.
    EXPECT_EQ(std::string(s.begin(), s.begin() + 3), "QST");
    EXPECT_EQ(s[3], 0x60);

    const size_t cpu = o.cpu;
    // Offset 4 skips the section's length word: A, X, Y, S and P, then one zero byte.
    EXPECT_EQ((Bytes{s[cpu + 4], s[cpu + 5], s[cpu + 6], s[cpu + 7], s[cpu + 8], s[cpu + 9]}),
              (Bytes{0x11, 0x22, 0x33, 0x44, 0x65, 0}));
    EXPECT_EQ(U16(s, cpu + 10), 0xABCDu);
    EXPECT_EQ(U32(s, cpu + 12), 0x00012345u);
    for (int w = 0; w < 4; ++w) {
        // Windows 4 to 7 are saved as 8 KB PRG bank numbers from cpu+16, so prg + number * 0x2000
        // must give the live window pointer.
        EXPECT_EQ(c.cart.prg + U32(s, cpu + 16 + 4 * w) * 0x2000, c.bankTable[4 + w]) << w;
    }
    EXPECT_TRUE(std::equal(c.ram.begin(), c.ram.end(), s.begin() + cpu + 32));

    const size_t pic = o.picture;
    // Ten bytes after the length word: control, mask, status, OAM address, a zero byte, fine X,
    // the mirroring value, write toggle, read buffer and last scroll Y.
    EXPECT_EQ((Bytes(s.begin() + pic + 4, s.begin() + pic + 14)),
              (Bytes{0x81, 0x1E, 0xC0, 0x10, 0, 5, kMirrorVertical, 1, 0x99, 0x77}));
    EXPECT_EQ(U16(s, pic + 14), 0x1234u);
    EXPECT_EQ(U16(s, pic + 16), 0x2345u);
    EXPECT_EQ(U16(s, pic + 18), 0x3456u);
    EXPECT_EQ(U32(s, pic + 20), 240u);
    // ASSERT stops at the first wrong OAM byte instead of reporting up to 256 failures.
    for (int i = 0; i < 256; ++i) ASSERT_EQ(s[pic + 56 + i], i);
    // The palette (32 bytes) and nametables (4096 bytes) are found backwards from the end of the
    // picture section, so this holds whether or not CHR RAM sits before them.
    const size_t palette = o.spare - 32;
    const size_t nametables = palette - 4096;
    EXPECT_TRUE(std::equal(c.ppu.state.nametableRam.begin(), c.ppu.state.nametableRam.end(),
                           s.begin() + nametables));
    EXPECT_TRUE(std::equal(c.ppu.state.paletteRam.begin(), c.ppu.state.paletteRam.end(),
                           s.begin() + palette));
    EXPECT_EQ(U32(s, o.spare), 0u);

    const size_t snd = o.sound;
    // The sound section length is fixed at 160, and the status byte is followed by three zero
    // padding bytes.
    EXPECT_EQ(U32(s, snd), 160u);
    EXPECT_EQ(s[snd + 4], 0x1F);
    EXPECT_EQ(s[snd + 5] | s[snd + 6] | s[snd + 7], 0);
    for (int n = 0; n < 2; ++n) {
        for (int f = 0; f < 8; ++f) {
            EXPECT_EQ(U32(s, snd + 8 + 32 * n + 4 * f), 0x100u * (n + 1) + f + 1) << n << f;
        }
    }
    for (int f = 0; f < 6; ++f) EXPECT_EQ(U32(s, snd + 72 + 4 * f), 0x301u + f);
    EXPECT_EQ(U32(s, snd + 96), 0x401u);
    EXPECT_EQ(U32(s, snd + 100), 0x402u);
    EXPECT_EQ(U32(s, snd + 104), 0x403u);
    EXPECT_EQ(U32(s, snd + 108), FloatBits(1.5f));
    EXPECT_EQ(U32(s, snd + 112), 0x405u);
    EXPECT_EQ(U32(s, snd + 116), 0x406u);
    EXPECT_EQ(U32(s, snd + 120), 0xD3D2D1D0u);
    // Nine DMC words from sound+124 end exactly at sound+160, the section's length.
    const uint32_t dmc[] = {0x501, 0x502, 0xC123,          0x10, 0x505, static_cast<uint32_t>(-7),
                            0x507, 0x508, FloatBits(0.25f)};
    for (int f = 0; f < 9; ++f) EXPECT_EQ(U32(s, snd + 124 + 4 * f), dmc[f]) << f;

    const size_t tail = o.tail;
    EXPECT_EQ((Bytes(s.begin() + tail + 4, s.begin() + tail + 9)),
              (Bytes{1, 0xA5, 0x5A, 0x04, 0x08}));
    // The 128 board register bytes follow at tail+9.
    for (int i = 0; i < 128; ++i) ASSERT_EQ(s[tail + 9 + i], 0xFF - i);
    // Three zero bytes pad the fixed part of the tail to 140, where board RAM, if any, begins.
    EXPECT_EQ(s[tail + 137] | s[tail + 138] | s[tail + 139], 0);
    // The last section must end exactly at the end of the data.
    EXPECT_EQ(o.end, s.size());
}

struct Form {
    const char* name;
    ImageSpec image;
    uint8_t bankWrite;      // written to $8000 after power-up
    uint32_t boardRamKind;  // 0: none
    // Expected section lengths and total size, each length including its own 4-byte length word.
    uint32_t cpuLength, pictureLength, tailLength, size;
};
// Lets gtest print a failing case by its name.
void PrintTo(const Form& value, std::ostream* out) {
    *out << value.name;
}

class StateLayout : public ::testing::TestWithParam<Form> {};

TEST_P(StateLayout, SectionsFieldsAndSize) {
    const Form& form = GetParam();
    auto c = PoweredConsole(form.image);
    ASSERT_TRUE(c);
    // Banks are switched before saving so the stored bank and page numbers are not all zero.
    WriteBus(*c, 0x8000, form.bankWrite);
    if (form.boardRamKind) {
        c->cart.boardRamKind = form.boardRamKind;
        // Kind 2 gets 16 KB and any other nonzero kind 32 KB. 16384 + 140 = 16524 and 32768 + 140
        // = 32908, the tail lengths these forms expect.
        c->cart.boardRam.assign(form.boardRamKind == 2 ? 0x4000 : 0x8000, 0);
    }
    FillFields(*c);
    const Bytes s = SaveStateToMemory(*c);
    // Checked first and fatally because Sections follows lengths read from s.
    ASSERT_EQ(s.size(), form.size);
    const Offsets o = Sections(s);
    EXPECT_EQ(U32(s, o.cpu), form.cpuLength);
    EXPECT_EQ(U32(s, o.picture), form.pictureLength);
    EXPECT_EQ(U32(s, o.tail), form.tailLength);
    ExpectCommonFields(*c, s, o);

    // Save RAM is expected only when the CPU section has the length named kCpuSectionWithSaveRam,
    // starting at cpu+2080.
    if (form.cpuLength == kCpuSectionWithSaveRam) {
        EXPECT_TRUE(
            std::equal(c->cart.saveRam.begin(), c->cart.saveRam.end(), s.begin() + o.cpu + 2080));
    }
    // With CHR RAM the eight page words at picture+24 are zero and the RAM bytes follow at
    // picture+312. That is why this picture section is 12632 bytes against 4440, 8192 longer.
    if (form.pictureLength == kPictureSectionChrRam) {
        for (int k = 0; k < 8; ++k) EXPECT_EQ(U32(s, o.picture + 24 + 4 * k), 0u) << k;
        EXPECT_TRUE(
            std::equal(c->cart.chrRam.begin(), c->cart.chrRam.end(), s.begin() + o.picture + 312));
    } else {
        // With CHR ROM each page word is a 1 KB page number, so chr + number * 0x400 must equal
        // the live page pointer.
        for (int k = 0; k < 8; ++k) {
            EXPECT_EQ(c->cart.chr + U32(s, o.picture + 24 + 4 * k) * 0x400, c->ppu.pageTable[k]);
        }
    }
    if (form.boardRamKind) {
        EXPECT_TRUE(
            std::equal(c->cart.boardRam.begin(), c->cart.boardRam.end(), s.begin() + o.tail + 140));
    }

    // Read back into a console of the same cartridge, every field lands where it came from.
    auto d = PoweredConsole(form.image);
    ASSERT_TRUE(d);
    // The target console needs board RAM of the same kind and size before loading.
    if (form.boardRamKind) {
        d->cart.boardRamKind = form.boardRamKind;
        d->cart.boardRam.assign(c->cart.boardRam.size(), 0);
    }
    ASSERT_TRUE(LoadStateFromMemory(*d, s.data(), s.size()));
    // Saving the loaded console again must reproduce the same bytes, which covers every field at
    // once.
    EXPECT_EQ(SaveStateToMemory(*d), s);
    EXPECT_EQ(Mappings(*d), Mappings(*c));
    EXPECT_EQ(d->cpu.PC, c->cpu.PC);
    EXPECT_EQ(d->cpu.cycles, c->cpu.cycles);
    EXPECT_EQ(d->cart.chrRam, c->cart.chrRam);
    EXPECT_EQ(d->cart.boardRam, c->cart.boardRam);
}

INSTANTIATE_TEST_SUITE_P(
    Forms, StateLayout,
    ::testing::Values(
        // GNROM: 32 KB PRG bank 1, 8 KB CHR bank 2 (pages 16-23).
        Form{"ChrRom", {66, 4, 4}, 0x12, 0, 10272, 4440, 140, 15020},
        // UNROM: 16 KB bank 3 at $8000, CHR RAM.
        Form{"ChrRam", {2, 8, 0}, 3, 0, 10272, 12632, 140, 4 + 10272 + 12632 + 4 + 160 + 140},
        // UNROM maps CHR RAM even when its image carries CHR ROM: the RAM is what is saved.
        Form{"ChrRamOverChrRom", {2, 8, 1}, 5, 0, 10272, 12632, 140, 23212},
        Form{"BoardRam16k",
             {66, 4, 4},
             0x01,
             2,
             2080,
             4440,
             16524,
             4 + 2080 + 4440 + 4 + 160 + 16524},
        Form{"BoardRam32k",
             {2, 8, 0},
             1,
             3,
             2080,
             12632,
             32908,
             4 + 2080 + 12632 + 4 + 160 + 32908}),
    [](const auto& info) { return std::string(info.param.name); });

// The fixup lambda captures nothing, so its call count lives in a static.
TEST(StateLayout, BoardRamLoadCallsTheBoardFixUpInsteadOfMappingSaveRam) {
    static int fixups = 0;
    auto c = PoweredConsole({66, 4, 4});
    ASSERT_TRUE(c);
    c->cart.boardRamKind = 3;
    c->cart.boardRam.assign(0x8000, 0);
    c->board.stateFixup = [](Console& console) {
        ++fixups;
        console.bankTable[3] = console.cart.boardRam.data();
    };
    const Bytes s = SaveStateToMemory(*c);
    // Reset just before the load so only calls made during the load are counted.
    fixups = 0;
    ASSERT_TRUE(LoadStateFromMemory(*c, s.data(), s.size()));
    EXPECT_EQ(fixups, 1);
    EXPECT_EQ(c->bankTable[3], c->cart.boardRam.data());

    auto plain = PoweredConsole({66, 4, 4});
    // Moves window 3 away so the assertion below shows that the load itself sets it back to save
    // RAM when the cartridge has no board RAM.
    plain->bankTable[3] = plain->emptyWindow.data();
    const Bytes p = SaveStateToMemory(*plain);
    ASSERT_TRUE(LoadStateFromMemory(*plain, p.data(), p.size()));
    EXPECT_EQ(plain->bankTable[3], plain->cart.saveRam.data()) << "window 3 back at save RAM";
}

// Rewrites a state of the current form into the older picture layout, with the 16 KB picture
// memory image given.
Bytes OldLayout(const Bytes& s, const Bytes& memory) {
    const Offsets o = Sections(s);
    // Keeps everything up to picture+312, the fixed fields and page words, and writes 0 into the
    // picture length. The 16 KB memory image takes the place of the rest of the picture section,
    // and everything from the spare section on follows unchanged. Sections cannot be used on the
    // result because the picture length is 0.
    Bytes old(s.begin(), s.begin() + o.picture + 312);
    PutU32(old, o.picture, 0);
    old.insert(old.end(), memory.begin(), memory.end());
    old.insert(old.end(), s.begin() + o.spare, s.end());
    return old;
}

Bytes PictureMemory() {
    Bytes memory(0x4000);
    for (size_t i = 0; i < memory.size(); ++i) memory[i] = static_cast<uint8_t>(i * 11 + 7);
    // Bytes 0x3F00..0x3F1F form the palette in this image and are masked to 0..63, so the loaded
    // palette can be compared byte for byte.
    for (size_t i = 0x3F00; i < 0x3F20; ++i) memory[i] &= 63;
    return memory;
}

TEST(StateLayout, OlderPictureLayoutWithChrRam) {
    auto c = PoweredConsole({2, 8, 0});
    ASSERT_TRUE(c);
    FillFields(*c);
    const Bytes memory = PictureMemory();
    const Bytes old = OldLayout(SaveStateToMemory(*c), memory);
    // The picture part is 312 fixed bytes plus 16384 image bytes, which gives 16696.
    ASSERT_EQ(old.size(), 4u + 10272 + 16696 + 4 + 160 + 140);

    auto d = PoweredConsole({2, 8, 0});
    ASSERT_TRUE(LoadStateFromMemory(*d, old.data(), old.size()));
    // In the image, CHR RAM starts at 0, nametables at 0x2000 and the palette at 0x3F00.
    EXPECT_TRUE(std::equal(d->cart.chrRam.begin(), d->cart.chrRam.end(), memory.begin()));
    EXPECT_TRUE(std::equal(d->ppu.state.nametableRam.begin(), d->ppu.state.nametableRam.end(),
                           memory.begin() + 0x2000));
    EXPECT_TRUE(std::equal(d->ppu.state.paletteRam.begin(), d->ppu.state.paletteRam.end(),
                           memory.begin() + 0x3F00));
    // The pattern pixels follow the loaded bytes: tile 0, row 0 from bytes 0 and 8.
    const uint8_t lo = memory[0], hi = memory[8];
    for (int col = 0; col < 8; ++col) {
        // Column col takes bit 7 - col of the low plane as bit 0 and of the high plane as bit 1.
        // Column 0 uses bit 7 of bytes 0 and 8.
        EXPECT_EQ(d->cart.chrRamPixels[col],
                  ((lo >> (7 - col)) & 1) | (((hi >> (7 - col)) & 1) << 1));
    }
    // The sections after it are found where they are.
    EXPECT_EQ(d->ppu.state.control, 0x81);
    EXPECT_EQ(d->apu.state.dmc.address, 0xC123u);
    EXPECT_EQ(d->board.registers, c->board.registers);
    EXPECT_EQ(d->ports.padState, c->ports.padState);
}

TEST(StateLayout, OlderPictureLayoutWithChrRomRebuildsPagesAndLeavesChrAlone) {
    auto c = PoweredConsole({66, 4, 4});
    ASSERT_TRUE(c);
    WriteBus(*c, 0x8000, 0x13);  // CHR bank 3
    FillFields(*c);
    const Bytes old = OldLayout(SaveStateToMemory(*c), PictureMemory());
    auto d = PoweredConsole({66, 4, 4});
    // A copy of CHR ROM before the load, to show that the image's first 8 KB are not written into
    // it.
    const Bytes chrBefore(d->cart.chr, d->cart.chr + d->cart.chrSize);
    ASSERT_TRUE(LoadStateFromMemory(*d, old.data(), old.size()));
    // Page pointers are rebuilt from the saved page numbers, not from the memory image.
    EXPECT_EQ(Mappings(*d), Mappings(*c));
    EXPECT_TRUE(std::equal(chrBefore.begin(), chrBefore.end(), d->cart.chr));
    EXPECT_EQ(d->ports.shiftMask, c->ports.shiftMask);
}

TEST(StateLayout, VersionsAndMagic) {
    auto c = PoweredConsole({0, 2, 1});
    ASSERT_TRUE(c);
    Bytes s = SaveStateToMemory(*c);
    struct Case {
        const char* head;
        bool accepted;
    } cases[] = {{"QST\x60", true},  {"QST\x61", true},  {"QST\x48", true}, {"QST\x62", false},
                 {"QST\x00", false}, {"QSU\x60", false}, {"qst\x60", false}};
    for (const Case& k : cases) {
        // Only the header is overwritten, so the rest of the state stays valid and the header
        // alone decides each case.
        std::memcpy(s.data(), k.head, 4);
        EXPECT_EQ(LoadStateFromMemory(*c, s.data(), s.size()), k.accepted) << k.head;
    }
    // Three bytes cannot hold the 4-byte header.
    EXPECT_FALSE(LoadStateFromMemory(*c, s.data(), 3)) << "shorter than its header";
    EXPECT_FALSE(LoadStateFromMemory(*c, nullptr, 0));
}

}  // namespace
}  // namespace quil::test
