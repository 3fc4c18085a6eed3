// The PPU as a program sees it through $2000-$2007 and $4014, and the per-line counter.
#include <gtest/gtest.h>

#include "core/bus.h"
#include "ppu/ppu.h"
#include "support/ppu_harness.h"

namespace quil {
namespace {

using test::PpuHarness;
using test::Read;
using test::SetVideoAddress;
using test::TakeNmi;
using test::Write;
using test::WriteVideo;

TEST(PpuRegisters, BackdropWriteFillsEveryFourthEntryAndMirrorWritesAreDropped) {
    PpuHarness h;
    Console& c = h.c();
    WriteVideo(c, 0x3F00, {0x4F});  // stored & 63
    EXPECT_EQ(h.state().dataAddress, 0x3F01);
    for (int i = 0; i < 32; i += 4) EXPECT_EQ(h.state().paletteRam[i], 0x0F) << i;

    const auto before = h.state().paletteRam;
    WriteVideo(c, 0x3F04, {0x21});
    EXPECT_EQ(h.state().paletteRam, before);
    EXPECT_EQ(h.state().dataAddress, 0x3F05) << "a dropped write still advances the address";

    WriteVideo(c, 0x3F10, {0x30});
    for (int i = 0; i < 32; i += 4) EXPECT_EQ(h.state().paletteRam[i], 0x30) << i;

    // Other entries are written one by one, through the $3F20-$3FFF mirrors as well.
    WriteVideo(c, 0x3F31, {0x11, 0x12, 0x13});
    EXPECT_EQ(h.state().paletteRam[17], 0x11);
    EXPECT_EQ(h.state().paletteRam[18], 0x12);
    EXPECT_EQ(h.state().paletteRam[19], 0x13);
    // The host colour follows the palette write at once.
    EXPECT_EQ(c.ppu.hostColour32[17], c.ppu.masterPalette[0x11]);
}

TEST(PpuRegisters, DataPortReadsAreBufferedExceptPalette) {
    PpuHarness h(kMirrorVertical);
    Console& c = h.c();
    WriteVideo(c, 0x2400, {0xA1, 0xA2, 0xA3});
    WriteVideo(c, 0x2F01, {0x5E});  // lies under $3F01 ($2F01 is $2701 with vertical mirroring)
    WriteVideo(c, 0x3F01, {0x2A});

    SetVideoAddress(c, 0x2400);
    EXPECT_EQ(Read(c, 0x2007), 0x00) << "first read returns the stale buffer";
    EXPECT_EQ(Read(c, 0x2007), 0xA1);
    EXPECT_EQ(Read(c, 0x3007), 0xA2) << "$3007 is a data-port read too";

    SetVideoAddress(c, 0x3F01);
    EXPECT_EQ(Read(c, 0x2007), 0x2A) << "palette reads answer at once";
    SetVideoAddress(c, 0x2400);
    EXPECT_EQ(Read(c, 0x2007), 0x5E) << "the buffer took the nametable byte under $3F01";
}

TEST(PpuRegisters, DataPortReadUnderPaletteComesFromTheByteBelow) {
    PpuHarness h(kMirrorHorizontal);
    Console& c = h.c();
    WriteVideo(c, 0x2F05, {0x77});  // page B, offset $305
    SetVideoAddress(c, 0x3F05);
    Read(c, 0x2007);
    SetVideoAddress(c, 0x2000);
    EXPECT_EQ(Read(c, 0x2007), 0x77);
}

TEST(PpuRegisters, IncrementBy32AndFourteenBitWrap) {
    PpuHarness h;
    Console& c = h.c();
    Write(c, 0x2000, 0x04);
    WriteVideo(c, 0x2000, {1, 2, 3});
    Write(c, 0x2000, 0x00);
    const auto& nt = h.state().nametableRam;
    EXPECT_EQ(nt[0], 1);
    EXPECT_EQ(nt[32], 2);
    EXPECT_EQ(nt[64], 3);

    // $7F00 reduces to $3F00: a palette write.
    WriteVideo(c, 0x7F00, {0x16});
    EXPECT_EQ(h.state().paletteRam[0], 0x16);
}

TEST(PpuRegisters, ChrWritesReachRamAndPixelsButNotRom) {
    PpuHarness h;
    Console& c = h.c();
    WriteVideo(c, 0x1010, {0x81});  // tile $101, row 0, plane 0
    WriteVideo(c, 0x1018, {0xFF});  // plane 1
    EXPECT_EQ(h.chrRam[0x1010], 0x81);
    const uint8_t* px = h.chrPixels.data() + 0x101 * 64;
    const uint8_t expected[8] = {3, 2, 2, 2, 2, 2, 2, 3};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(px[i], expected[i]) << i;

    c.ppu.hasChrRom = true;
    WriteVideo(c, 0x1010, {0x00});
    EXPECT_EQ(h.chrRam[0x1010], 0x81);
    EXPECT_EQ(px[0], 3);
}

TEST(PpuRegisters, WritesToUpperMirrorDoNothing) {
    PpuHarness h;
    Console& c = h.c();
    const PpuState before = h.state();
    Write(c, 0x3000, 0x80);
    Write(c, 0x3005, 0x12);
    Write(c, 0x3006, 0x21);
    EXPECT_EQ(h.state().control, before.control);
    EXPECT_EQ(h.state().latchAddress, before.latchAddress);
    EXPECT_EQ(h.state().writeToggle, 0);
}

TEST(PpuRegisters, ScrollWritesAssembleTheAddressLatch) {
    PpuHarness h;
    Console& c = h.c();
    PpuState& s = h.state();
    Write(c, 0x2000, 0x03);
    Write(c, 0x2005, 0x7D);  // coarse X 15, fine X 5
    Write(c, 0x2005, 0x5E);  // coarse Y 11, fine Y 6
    EXPECT_EQ(s.latchAddress, (6u << 12) | (3u << 10) | (11u << 5) | 15u);
    EXPECT_EQ(s.fineX, 5);

    // Reading $2002 between the two writes makes the next one a first write again.
    Write(c, 0x2005, 0x08);
    Read(c, 0x2002);
    Write(c, 0x2005, 0x13);
    EXPECT_EQ(s.latchAddress & 31, 2u);
    EXPECT_EQ(s.fineX, 3);
    EXPECT_EQ(s.writeToggle, 1);

    // Two $2006 writes clear fine X until the next first $2005 write.
    Read(c, 0x2002);
    Write(c, 0x2006, 0x21);
    Write(c, 0x2006, 0x45);
    EXPECT_EQ(s.renderAddress, 0x2145u);
    EXPECT_EQ(s.dataAddress, 0x2145);
    EXPECT_EQ(s.fineX, 0);
    Write(c, 0x2005, 0x06);
    EXPECT_EQ(s.fineX, 6);
}

TEST(PpuRegisters, StatusReadClearsVblankButKeepsHitAndOverflow) {
    PpuHarness h;
    Console& c = h.c();
    h.state().status = 0xE0;
    EXPECT_EQ(Read(c, 0x2002), 0xE0);
    EXPECT_EQ(Read(c, 0x200A), 0x60) << "mirror of $2002";
    EXPECT_EQ(Read(c, 0x2000), 0) << "write-only registers read 0";
    EXPECT_EQ(Read(c, 0x2005), 0);
}

TEST(PpuRegisters, OamPortAndSpriteDmaWrapAroundFromOamAddress) {
    PpuHarness h;
    Console& c = h.c();
    for (int i = 0; i < 256; ++i) c.ram[0x200 + i] = static_cast<uint8_t>(i);
    Write(c, 0x2003, 4);
    const int32_t cycles = c.cpu.cycles;
    Write(c, 0x4014, 0x02);
    EXPECT_EQ(c.cpu.cycles - cycles, 512 << 16);
    EXPECT_EQ(h.state().oamAddress, 4);
    for (int i = 4; i < 256; ++i) EXPECT_EQ(h.state().oam[i], i - 4) << i;
    for (int i = 0; i < 4; ++i) EXPECT_EQ(h.state().oam[i], 252 + i) << i;
    EXPECT_EQ(Read(c, 0x2004), 0);
    EXPECT_EQ(h.state().oamAddress, 4) << "$2004 reads do not advance";

    // RAM mirrors: page $0A is RAM page 2 again.
    Write(c, 0x2003, 0);
    Write(c, 0x4014, 0x0A);
    EXPECT_EQ(h.state().oam[7], 7);

    // Pages with no memory behind them give zeros.
    Write(c, 0x4014, 0x40);
    for (int i = 0; i < 256; ++i) ASSERT_EQ(h.state().oam[i], 0) << i;

    Write(c, 0x2003, 0xFF);
    Write(c, 0x2004, 0x99);
    Write(c, 0x2004, 0x98);
    EXPECT_EQ(h.state().oam[255], 0x99);
    EXPECT_EQ(h.state().oam[0], 0x98);
}

TEST(PpuMirroring, ArrangementsAndFourScreenStickiness) {
    struct Case {
        int mode;
        int pages[4];
    };
    const Case cases[] = {
        {kMirrorHorizontal, {0, 0, 1, 1}},  {kMirrorVertical, {0, 1, 0, 1}},
        {kMirrorSingleLower, {0, 0, 0, 0}}, {kMirrorSingleUpper, {1, 1, 1, 1}},
        {kMirrorFourScreen, {0, 1, 2, 3}},
    };
    for (const Case& k : cases) {
        PpuHarness h;
        Console& c = h.c();
        SetMirroring(c, k.mode);
        uint8_t* base = h.state().nametableRam.data();
        for (int i = 0; i < 4; ++i) {
            EXPECT_EQ(c.ppu.pageTable[8 + i], base + 0x400 * k.pages[i]) << k.mode << " " << i;
            EXPECT_EQ(c.ppu.pageTable[12 + i], c.ppu.pageTable[8 + i]);
        }
    }

    PpuHarness h;
    Console& c = h.c();
    SetMirroring(c, kMirrorFourScreen);
    SetMirroring(c, kMirrorVertical);
    EXPECT_EQ(h.state().mirroringMode, kMirrorFourScreen);
    EXPECT_EQ(c.ppu.pageTable[10], h.state().nametableRam.data() + 0x800);

    // $3000-$3EFF reach the nametables through the repeated entries.
    WriteVideo(c, 0x3C10, {0x42});
    EXPECT_EQ(h.state().nametableRam[0xC10], 0x42);
}

TEST(PpuMirroring, BoardManagedModeKeepsTheBoardsPages) {
    PpuHarness h;
    Console& c = h.c();
    static uint8_t extra[0x400];
    for (int i = 8; i < 12; ++i) c.ppu.pageTable[i] = extra;
    SetMirroring(c, 7);
    for (int i = 8; i < 16; ++i) EXPECT_EQ(c.ppu.pageTable[i], extra) << i;
}

TEST(PpuReset, PowerUpPaletteAndClearedState) {
    PpuHarness h;
    Console& c = h.c();
    h.state().oam[3] = 9;
    h.state().scanline = 100;
    c.ppu.nmiPending = 1;
    ResetPpu(c, kMirrorVertical);
    EXPECT_EQ(h.state().oam[3], 0);
    EXPECT_EQ(h.state().scanline, 0u);
    EXPECT_EQ(c.ppu.nmiPending, 0u);
    EXPECT_EQ(h.state().paletteRam[0], 0x09);
    EXPECT_EQ(h.state().paletteRam[31], 0x08);
    EXPECT_EQ(c.ppu.pageTable[0], nullptr);
    EXPECT_EQ(c.ppu.pageTable[9], h.state().nametableRam.data() + 0x400);
    EXPECT_EQ(c.ppu.hostColour32[0], c.ppu.masterPalette[0x09]);
    // Reads and writes of unmapped pattern pages are harmless.
    SetVideoAddress(c, 0x0000);
    Write(c, 0x2007, 0x12);
    Read(c, 0x2007);
    EXPECT_EQ(Read(c, 0x2007), 0);
}

// The line counter over whole frames: vblank flag, NMI one line later, status clear, wrap.
TEST(PpuFrame, VblankNmiAndStatusClearOverAFrame) {
    for (bool pal : {false, true}) {
        PpuHarness h;
        Console& c = h.c();
        PpuState& s = h.state();
        Write(c, 0x2000, 0x80);
        s.status = 0x60;
        const uint32_t lines = pal ? 312 : 262;
        std::vector<uint32_t> nmiLines;
        for (uint32_t n = 0; n < lines; ++n) {
            EndScanline(c, pal);
            if (TakeNmi(c)) nmiLines.push_back(s.scanline);
            if (s.scanline == 240) {
                EXPECT_EQ(s.status & 0x80, 0);
            } else if (s.scanline == 241) {
                EXPECT_EQ(s.status, 0xE0);
            } else if (s.scanline == 260) {
                EXPECT_NE(s.status & 0x80, 0);
            } else if (s.scanline == 261) {
                EXPECT_EQ(s.status, 0);
            }
        }
        EXPECT_EQ(s.scanline, 0u) << "wraps after " << lines << " lines";
        EXPECT_EQ(nmiLines, std::vector<uint32_t>{242});
    }
}

TEST(PpuFrame, WrapCopiesTheLatchOnlyWithBackgroundOn) {
    for (uint8_t mask : {0x00, 0x10, 0x08, 0x18}) {
        PpuHarness h;
        PpuState& s = h.state();
        s.mask = mask;
        s.scanline = 261;
        s.latchAddress = 0x2C5;
        s.renderAddress = 0x7123;
        EndScanline(h.c(), false);
        EXPECT_EQ(s.scanline, 0u);
        EXPECT_EQ(s.renderAddress, (mask & 0x08) ? 0x2C5u : 0x7123u) << int(mask);
    }
}

// Enabling NMI late in vertical blank: one NMI at the end of the current line.
TEST(PpuFrame, LateNmiEnable) {
    struct Case {
        uint32_t line;   // counter while the write happens
        bool vblank;     // status bit 7 at that moment
        uint8_t before;  // control before the write
        uint8_t value;
        bool nmi;  // an NMI at the end of this line
    };
    const Case cases[] = {
        {241, true, 0x00, 0x80, true},    // the regular NMI at 242, once
        {243, true, 0x00, 0x80, true},    // late enable: taken at the end of the line
        {245, true, 0x00, 0x80, true},    //
        {246, true, 0x00, 0x80, false},   // too late
        {243, false, 0x00, 0x80, false},  // flag already read
        {243, true, 0x80, 0x80, false},   // was already enabled: no second NMI
        {243, true, 0x00, 0x00, false},
    };
    for (const Case& k : cases) {
        PpuHarness h;
        Console& c = h.c();
        PpuState& s = h.state();
        s.scanline = k.line;
        s.status = k.vblank ? 0x80 : 0;
        s.control = k.before;
        Write(c, 0x2000, k.value);
        EndScanline(c, false);
        EXPECT_EQ(TakeNmi(c), k.nmi) << "line " << k.line;
        EndScanline(c, false);
        EXPECT_FALSE(TakeNmi(c)) << "line " << k.line << ": only one NMI";
        EXPECT_EQ(c.ppu.nmiPending, 0u);
    }
}

TEST(PpuFrame, OutOfRangeCounterStillWraps) {
    PpuHarness h;
    h.state().scanline = 5000;  // e.g. from a damaged state file
    EndScanline(h.c(), false);
    EXPECT_EQ(h.state().scanline, 0u);
}

TEST(PpuChrRom, DecodeConvertsPlanesToPixelsWithinBounds) {
    PpuHarness h;
    Console& c = h.c();
    std::vector<uint8_t> chr(0x2000 + 5);  // a truncated second bank
    chr[0] = 0xF0;
    chr[8] = 0x3C;
    chr[0x1FF7] = 0x01;
    c.cart.chr = chr.data();
    c.cart.chrSize = 0x2000;
    c.cart.chrBanks = 2;
    c.cart.chrCache.assign(2 * 0x8000, 0xEE);
    DecodeChrRom(c, 2);
    const uint8_t row0[8] = {1, 1, 3, 3, 2, 2, 0, 0};
    for (int i = 0; i < 8; ++i) EXPECT_EQ(c.cart.chrCache[i], row0[i]) << i;
    EXPECT_EQ(c.cart.chrCache[0x7FFF], 1) << "last pixel of the last tile present";
    EXPECT_EQ(c.cart.chrCache[0x8000], 0xEE) << "bytes not present are not decoded";
}

}  // namespace
}  // namespace quil
