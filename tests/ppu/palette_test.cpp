// Master palettes, palette files and the conversion of rendered lines to host pixels.
#include "ppu/palette.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "ppu/line_conversion.h"
#include "ppu/ppu.h"
#include "ppu/renderer.h"
#include "support/ppu_harness.h"

namespace quil {
namespace {

using test::FillVideo;
using test::PpuHarness;
using test::SetScroll;
using test::SolidTile;
using test::StartFrame;
using test::Write;
using test::WriteVideo;

// Packs three 0-255 components as 0xRRGGBB, so Rgb(0x87, 0x65, 0x43) gives 0x876543; every
// expected colour in these tests uses that layout.
uint32_t Rgb(int r, int g, int b) {
    return static_cast<uint32_t>(r << 16 | g << 8 | b);
}

// Indices 0x0E and 0x3F are expected to come out black, like 0x0D.
TEST(Palette, GeneratedYuvSampleValues) {
    const MasterPalette p = GenerateYuvPalette();
    struct Case {
        int index;
        uint32_t rgb;
    };
    const Case cases[] = {
        {0x0D, Rgb(0, 0, 0)},       {0x20, Rgb(255, 255, 255)}, {0x30, Rgb(255, 255, 255)},
        {0x00, Rgb(128, 128, 128)}, {0x01, Rgb(6, 88, 182)},  // row 0 column 1
        {0x25, Rgb(255, 120, 191)},                           // red limited from 314
        {0x18, Rgb(119, 137, 0)},                             // blue limited from -12
        {0x0E, Rgb(0, 0, 0)},       {0x3F, Rgb(0, 0, 0)},
    };
    for (const Case& k : cases) {
        EXPECT_EQ(p[k.index], k.rgb) << std::hex << k.index << " got " << p[k.index];
    }
}

TEST(Palette, BuiltInRgbTableAndInstall) {
    const MasterPalette& rgb = BuiltInRgbPalette();
    EXPECT_EQ(rgb[0x00], 0x4C4C4Cu);
    EXPECT_EQ(rgb[0x0F], 0x000001u) << "black is stored as 000001";
    EXPECT_EQ(rgb[0x21], 0x2499FFu);
    EXPECT_EQ(rgb[0x3D], 0xA7A7A7u);

    PpuHarness h;
    Console& c = h.c();
    EXPECT_TRUE(c.ppu.paletteLoaded);
    EXPECT_EQ(c.ppu.masterPalette, rgb) << "reset installs the RGB table when none was loaded";
    // Passing false installs the generated YUV table; reset then keeps it because a palette now
    // counts as loaded.
    InstallPalette(c, false);
    EXPECT_EQ(c.ppu.masterPalette, GenerateYuvPalette());
    ResetPpu(c, kMirrorHorizontal);
    EXPECT_EQ(c.ppu.masterPalette, GenerateYuvPalette()) << "a loaded palette survives reset";
}

TEST(Palette, HostColourFormats) {
    PpuHarness h;
    Console& c = h.c();
    MasterPalette p{};
    p[0x30] = Rgb(255, 255, 255);
    p[0x16] = Rgb(0x87, 0x65, 0x43);
    InstallPalette(c, p);
    WriteVideo(c, 0x3F01, {0x30, 0x16});
    // Entry 1 is master colour 0x30, white, so every field is all ones: 0x7FFF in 5-5-5, 0xFFFF in
    // 5-6-5.
    EXPECT_EQ(c.ppu.hostColour15[1], 0x7FFF);
    EXPECT_EQ(c.ppu.hostColour16[1], 0xFFFF);
    EXPECT_EQ(c.ppu.hostColour32[1], 0xFFFFFFu);
    // Red 0x87 keeps its top five bits (0x80) shifted into bits 14-10, green 0x65 keeps 0x60
    // shifted into bits 9-5, and blue 0x43 >> 3 = 8, giving 0x4188.
    EXPECT_EQ(c.ppu.hostColour15[2], (0x80 << 7) | (0x60 << 2) | (0x43 >> 3));
    EXPECT_EQ(c.ppu.hostColour16[2], (0x80 << 8) | (0x64 << 3) | (0x43 >> 3));
    EXPECT_EQ(c.ppu.hostColour32[2], 0x876543u);
}

// Byte i of the file is i * 7 mod 256, so any master entry's expected colour can be computed from
// its byte offsets; rewinding makes the loader read from the start.
std::FILE* TempFileWith(size_t size) {
    std::FILE* f = std::tmpfile();
    for (size_t i = 0; i < size; ++i) std::fputc(static_cast<int>(i * 7 & 255), f);
    std::rewind(f);
    return f;
}

TEST(Palette, PaletteFiles) {
    PpuHarness h;
    Console& c = h.c();
    const MasterPalette before = c.ppu.masterPalette;
    // Entry 63 takes bytes 189-191, so a palette needs 192 bytes; 191 is one short, while the
    // 300-byte file shows extra trailing bytes are accepted.
    EXPECT_FALSE(LoadPaletteFile(c, TempFileWith(191)));
    EXPECT_EQ(c.ppu.masterPalette, before) << "a short file leaves the palette in force";
    EXPECT_FALSE(LoadPaletteFile(c, nullptr));

    ASSERT_TRUE(LoadPaletteFile(c, TempFileWith(300)));
    // Entry 0 comes from bytes 0, 1 and 2: 0, 7 and 14.
    EXPECT_EQ(c.ppu.masterPalette[0], Rgb(0, 7, 14));
    EXPECT_EQ(c.ppu.masterPalette[63], Rgb(189 * 7 & 255, 190 * 7 & 255, 191 * 7 & 255));
    // The host colours follow without any palette RAM write.
    EXPECT_EQ(c.ppu.hostColour32[0], c.ppu.masterPalette[c.ppu.state.paletteRam[0]]);
}

// One line with pixels of palette RAM indices 0, 1, 2, 3 repeating, rendered at a depth.
struct ConversionScene {
    ConversionScene() {
        Console& con = h.c();
        test::DefineTile(con, 1,
                         {"01230123", "01230123", "01230123", "01230123", "01230123", "01230123",
                          "01230123", "01230123"});
        FillVideo(con, 0x2000, 32, 1);
        MasterPalette p{};
        p[0x0F] = Rgb(0, 0, 0);
        p[0x30] = Rgb(255, 255, 255);
        p[0x16] = Rgb(200, 40, 20);
        p[0x2A] = Rgb(80, 220, 40);
        InstallPalette(con, p);
        WriteVideo(con, 0x3F00, {0x0F, 0x30, 0x16, 0x2A});
        test::HideSprites(con);
        SetScroll(con, 0, 0, 0);
    }
    // Renders line 0 with the given mask into a fresh host row.
    std::vector<uint8_t> Render(uint8_t mask, int depth) {
        Console& con = h.c();
        Write(con, 0x2001, mask);
        StartFrame(con);
        con.ppu.state.scanline = 0;
        // 256 four-byte pixels plus 16 guard bytes, all 0xAA, so any byte a depth should leave
        // alone still reads 0xAA afterwards.
        std::vector<uint8_t> row(256 * 4 + 16, 0xAA);
        RenderScanline(con, row.data(), depth);
        return row;
    }
    PpuHarness h;
};

// memcpy reads the possibly unaligned pixel in host byte order.
uint32_t Pixel32(const std::vector<uint8_t>& row, int x) {
    uint32_t v;
    std::memcpy(&v, row.data() + x * 4, 4);
    return v;
}
uint16_t Pixel16(const std::vector<uint8_t>& row, int x) {
    uint16_t v;
    std::memcpy(&v, row.data() + x * 2, 2);
    return v;
}

TEST(PixelConversion, ThirtyTwoBitWithGreyscaleAndEmphasis) {
    struct Case {
        uint8_t mask;
        uint32_t pixels[4];
    };
    // In the emphasis row each component is c - c / 4: 255 - 63 = 192 (0xC0), 200 - 50 = 150
    // (0x96). Greyscale for 0xC82814 is (200 + 40 + 20) / 3 = 86 = 0x56.
    const Case cases[] = {
        {0x0A, {0x000000, 0xFFFFFF, 0xC82814, 0x50DC28}},
        {0x0B, {0x000000, 0xFFFFFF, 0x565656, 0x717171}},  // greyscale: (R + G + B) / 3
        {0xEA, {0x000000, 0xC0C0C0, 0x961E0F, 0x3CA51E}},  // all three emphasis bits
        {0x6A, {0x000000, 0xFFFFFF, 0xC82814, 0x50DC28}},  // two bits: no effect
        {0xEB, {0x000000, 0xFFFFFF, 0x565656, 0x717171}},  // greyscale wins
    };
    for (const Case& k : cases) {
        ConversionScene s;
        const auto row = s.Render(k.mask, 32);
        for (int x = 0; x < 256; ++x) {
            ASSERT_EQ(Pixel32(row, x), k.pixels[x & 3]) << "mask " << int(k.mask) << " x " << x;
        }
        EXPECT_EQ(row[256 * 4], 0xAA) << "nothing past the row";
        EXPECT_EQ(s.h.c().ppu.frameBuffer[0][3], 3) << "the frame buffer keeps palette indices";
    }
}

TEST(PixelConversion, SixteenFifteenAndTwentyFourBit) {
    ConversionScene s;
    auto row = s.Render(0x0A, 16);
    EXPECT_EQ(Pixel16(row, 0), 0x0000);
    EXPECT_EQ(Pixel16(row, 1), 0xFFFF);
    // Pixel 254 is index 2: 0xC800 | (40 << 3) | 2 = 0xC942.
    EXPECT_EQ(Pixel16(row, 254), (200 & 0xF8) << 8 | (40 & 0xFC) << 3 | 20 >> 3);
    // Byte 512 is the first past 256 two-byte pixels.
    EXPECT_EQ(row[512], 0xAA);

    row = s.Render(0x0B, 16);  // greyscale: (r5 + g6 / 2 + b5) / 3, times $841
    // 25 + 5 + 2 = 32, divided by 3 gives 10; multiplying by 0x841 puts 10 in the red and blue
    // fields and 20 in the 6-bit green field.
    const int g = ((200 >> 3) + ((40 >> 2) >> 1) + (20 >> 3)) / 3;
    EXPECT_EQ(Pixel16(row, 2), g * 0x841);
    EXPECT_EQ(Pixel16(row, 1), 31 * 0x841);
    row = s.Render(0xEA, 16);
    EXPECT_EQ(Pixel16(row, 1), 0xFFFF) << "no emphasis at 16 bit";

    row = s.Render(0x0B, 15);
    EXPECT_EQ(Pixel16(row, 1), 0x7FFF) << "no greyscale at 15 bit";
    EXPECT_EQ(Pixel16(row, 2), (200 & 0xF8) << 7 | (40 & 0xF8) << 2 | 20 >> 3);

    row = s.Render(0xEB, 24);
    // Three bytes per pixel, so pixel 2 occupies bytes 6-8; although mask 0xEB sets greyscale and
    // emphasis, the expected bytes are the plain colour.
    EXPECT_EQ(row[6], 20);  // pixel 2: blue, green, red
    EXPECT_EQ(row[7], 40);
    EXPECT_EQ(row[8], 200);
    // Byte 767 ends pixel 255, index 3, whose red is 80.
    EXPECT_EQ(row[3 * 256 - 1], 80) << "last pixel's red";
    EXPECT_EQ(row[3 * 256], 0xAA);

    row = s.Render(0x0A, 0);
    EXPECT_EQ(row[0], 0xAA) << "depth 0 writes nothing";
    // The frame buffer is still filled when no host pixels are written.
    EXPECT_EQ(s.h.c().ppu.frameBuffer[0][2], 2);
}

TEST(PixelConversion, WithoutHostRowTheLineBecomesColourIndices) {
    ConversionScene s;
    Console& c = s.h.c();
    Write(c, 0x2001, 0x0A);
    StartFrame(c);
    c.ppu.state.scanline = 0;
    // With no host row, each frame buffer index is replaced by the palette RAM entry it selects,
    // the master colour numbers written at 0x3F00.
    RenderScanline(c, nullptr, 32);
    const uint8_t expected[4] = {0x0F, 0x30, 0x16, 0x2A};
    for (int x = 0; x < 256; ++x) ASSERT_EQ(c.ppu.frameBuffer[0][x], expected[x & 3]) << x;
}

TEST(PixelConversion, PaletteChangeShowsOnTheNextLine) {
    ConversionScene s;
    Console& c = s.h.c();
    auto row = s.Render(0x0A, 32);
    EXPECT_EQ(Pixel32(row, 2), 0xC82814u);
    MasterPalette p = c.ppu.masterPalette;
    p[0x16] = Rgb(1, 2, 3);
    // Installing a new master palette alone changes the next rendered line's host pixels.
    InstallPalette(c, p);
    row = s.Render(0x0A, 32);
    EXPECT_EQ(Pixel32(row, 2), 0x010203u);
}

// The vector and the portable conversions give the same bytes for every depth and mode.
TEST(PixelConversion, VectorAndPortableFormsAgree) {
    PpuHarness h;
    Console& c = h.c();
    InstallPalette(c, false);
    std::mt19937 random(7);
    // Random master colour numbers 0-63 are written straight into palette RAM, so the host colour
    // tables are rebuilt from them before converting.
    for (auto& entry : c.ppu.state.paletteRam) entry = static_cast<uint8_t>(random() & 63);
    RebuildHostColours(c);
    uint8_t line[256];
    // Values 0-31 cover every palette RAM entry.
    for (auto& b : line) b = static_cast<uint8_t>(random() & 31);
    // Plain, greyscale, all three emphasis bits, and two emphasis bits.
    for (uint8_t mask : {0x1E, 0x1F, 0xFE, 0x7E}) {
        c.ppu.state.mask = mask;
        for (int depth : {15, 16, 24, 32}) {
            std::vector<uint8_t> rows[2];
            for (int portable = 0; portable < 2; ++portable) {
                UsePortableConversion(portable == 1);
                // Each buffer starts zeroed at 32-bit size, so bytes a narrower depth leaves
                // untouched compare equal in both forms.
                rows[portable].assign(256 * 4, 0);
                ConvertLine(c.ppu, line, rows[portable].data(), depth);
            }
            EXPECT_EQ(rows[0], rows[1]) << "mask " << int(mask) << " depth " << depth;
        }
    }
    uint8_t indices[2][256];
    for (int portable = 0; portable < 2; ++portable) {
        UsePortableConversion(portable == 1);
        std::memcpy(indices[portable], line, 256);
        ConvertLineToColourIndices(c.ppu, indices[portable]);
    }
    // Restores the vector conversion so later tests run with it.
    UsePortableConversion(false);
    EXPECT_EQ(0, std::memcmp(indices[0], indices[1], 256));
    // Conversion replaced index line[0] with the palette RAM entry it selects.
    EXPECT_EQ(indices[0][0], c.ppu.state.paletteRam[line[0]]);
}

}  // namespace
}  // namespace quil
