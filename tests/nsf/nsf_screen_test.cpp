// The information screen drawn into a render buffer: its texts, where they stand and their
// colours, read back from the pixels.
#include "nsf/nsf_screen.h"

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "nsf/nsf_player.h"
#include "nsf/nsf_test_support.h"

namespace quil {
namespace {

constexpr int kWidth = 256;
constexpr int kHeight = 240;

// A 256 x 240 buffer of the given depth, filled with a colour the screen never uses.
struct Buffer {
    int depth;
    uint32_t pitch;
    std::vector<uint8_t> bytes;
    explicit Buffer(int d)
        : depth(d), pitch(kWidth * ((d + 7) / 8)), bytes(pitch * kHeight, 0x5A) {}
    HostSurface Surface() { return {bytes.data(), pitch, depth, kWidth, kHeight}; }
    uint32_t Pixel(int x, int y) const {
        const uint8_t* p = bytes.data() + y * pitch + x * ((depth + 7) / 8);
        uint32_t v = 0;
        std::memcpy(&v, p, (depth + 7) / 8);
        return v;
    }
};

// Reads the text drawn at (x, y) in colour by matching each character cell against the font;
// stops at the first cell that shows no character.
std::string ReadText(const Buffer& b, int x, int y, uint32_t rgb) {
    const uint32_t want = HostPixel(rgb, b.depth);
    std::string text;
    for (; x + kGlyphWidth <= kWidth; x += kGlyphAdvance) {
        GlyphBits cell{};
        for (int row = 0; row < kGlyphRows; ++row) {
            for (int col = 0; col < kGlyphWidth; ++col) {
                if (b.Pixel(x + col, y + kGlyphTop + row) == want) {
                    cell[row] = static_cast<uint8_t>(cell[row] | (0x10 >> col));
                }
            }
        }
        char found = 0;
        for (char ch = 32; ch < 127 && !found; ++ch) {
            if (GlyphFor(ch) == cell) found = ch;
        }
        if (!found) break;
        text += found;
    }
    while (!text.empty() && text.back() == ' ') text.pop_back();
    return text;
}

NsfPlayer Player(const std::string& title, uint32_t song, uint32_t songs, uint32_t frames) {
    NsfPlayer p;
    p.loaded = true;
    p.header.title = title;
    p.header.artist = "Artist Name";
    p.header.copyright = "1987 Company";
    p.header.totalSongs = static_cast<uint8_t>(songs);
    p.currentSong = song;
    p.frameCount = frames;
    return p;
}

TEST(NsfScreen, TextsInTheirPlacesAndColours) {
    Buffer b(32);
    DrawNsfScreen(Player("Some Tune (jp)", 2, 12, 61 * 60 + 59), b.Surface());

    struct Line {
        int y;
        uint32_t colour;
        const char* text;
    };
    const Line lines[] = {
        {15, kNsfLabelColour, "Title:"},
        {35, kNsfTextColour, "Some Tune (jp)"},
        {60, kNsfLabelColour, "Artist:"},
        {80, kNsfTextColour, "Artist Name"},
        {105, kNsfLabelColour, "Copyright:"},
        {125, kNsfTextColour, "1987 Company"},
        {165, kNsfTextColour, "Song 03 of 12"},
        {185, kNsfTextColour, "01:01"},
        {205, kNsfHintColour, "Use directional pad to change song"},
    };
    for (const Line& l : lines) EXPECT_EQ(ReadText(b, 10, l.y, l.colour), l.text) << l.y;

    // The colours are the ones given, and everything else is black: the fill covers the whole
    // buffer and each line's pixels are of its own colour only.
    EXPECT_EQ(kNsfLabelColour, (102u << 16) | (183u << 8) | 255u);
    EXPECT_EQ(kNsfHintColour, (100u << 16) | (100u << 8) | 100u);
    for (int y = 0; y < kHeight; ++y) {
        const Line* owner = nullptr;
        for (const Line& l : lines) {
            if (y >= l.y && y < l.y + 18) owner = &l;
        }
        for (int x = 0; x < kWidth; ++x) {
            const uint32_t px = b.Pixel(x, y);
            if (px == 0) continue;
            ASSERT_TRUE(owner) << "stray pixel at " << x << "," << y;
            ASSERT_EQ(px, owner->colour) << x << "," << y;
        }
    }
    // Everything drawn lies in the rows that are shown (8-231).
    for (int x = 0; x < kWidth; ++x) {
        for (int y : {0, 7, 232, 239}) ASSERT_EQ(b.Pixel(x, y), 0u);
    }
}

TEST(NsfScreen, TimeAndSongLines) {
    struct Case {
        uint32_t frames;
        uint32_t song, songs;
        const char* time;
        const char* songLine;
    };
    const Case cases[] = {
        {0, 0, 1, "00:00", "Song 01 of 01"},
        {59, 0, 1, "00:00", "Song 01 of 01"},
        {60, 4, 5, "00:01", "Song 05 of 05"},
        {61 * 60, 9, 10, "01:01", "Song 10 of 10"},
        {100 * 3600, 254, 255, "100:00", "Song 255 of 255"},
    };
    for (const Case& k : cases) {
        Buffer b(32);
        DrawNsfScreen(Player("x", k.song, k.songs, k.frames), b.Surface());
        EXPECT_EQ(ReadText(b, 10, 185, kNsfTextColour), k.time);
        EXPECT_EQ(ReadText(b, 10, 165, kNsfTextColour), k.songLine);
    }
}

TEST(NsfScreen, ExpansionChipsLine) {
    struct Case {
        uint8_t expansion;
        const char* line;
    };
    const Case cases[] = {
        {0x00, ""},
        {0x01, "Chips: VRC6"},
        {0x10, "Chips: N163"},
        {0x3B, "Chips: VRC6 VRC7 MMC5 N163 5B"},
        {0xFF, "Chips: VRC6 VRC7 FDS MMC5 N163 5B"},  // the two reserved bits name nothing
    };
    for (const Case& k : cases) {
        EXPECT_EQ(NsfChipsText(k.expansion), k.line);
        Buffer b(32);
        NsfPlayer p = Player("x", 0, 1, 0);
        p.header.expansion = k.expansion;
        DrawNsfScreen(p, b.Surface());
        EXPECT_EQ(ReadText(b, 10, 145, kNsfHintColour), k.line) << int(k.expansion);
    }
}

TEST(NsfScreen, LongAndUnprintableTitles) {
    Buffer b(32);
    // 40 characters: only 32 are shown. Bytes outside printable ASCII show as '?'.
    DrawNsfScreen(Player(std::string(40, 'W'), 0, 1, 0), b.Surface());
    EXPECT_EQ(ReadText(b, 10, 35, kNsfTextColour), std::string(32, 'W'));

    Buffer u(32);
    DrawNsfScreen(Player("A\x01\xE9Z", 0, 1, 0), u.Surface());
    EXPECT_EQ(ReadText(u, 10, 35, kNsfTextColour), "A??Z");
}

TEST(NsfScreen, EveryDepth) {
    for (int depth : {15, 16, 24, 32}) {
        SCOPED_TRACE(depth);
        Buffer b(depth);
        DrawNsfScreen(Player("Depth", 0, 3, 0), b.Surface());
        EXPECT_EQ(ReadText(b, 10, 15, kNsfLabelColour), "Title:");
        EXPECT_EQ(ReadText(b, 10, 35, kNsfTextColour), "Depth");
        EXPECT_EQ(ReadText(b, 10, 205, kNsfHintColour), kNsfHintText);
        EXPECT_EQ(b.Pixel(255, 239), 0u);
    }
    EXPECT_EQ(HostPixel(kNsfLabelColour, 16), ((102u & 0xF8) << 8) | ((183u & 0xFC) << 3) | 31u);
    EXPECT_EQ(HostPixel(kNsfLabelColour, 15), ((102u & 0xF8) << 7) | ((183u & 0xF8) << 2) | 31u);
}

TEST(NsfScreen, TheFontTellsItsCharactersApart) {
    std::set<GlyphBits> seen;
    for (char ch = 33; ch < 127; ++ch) {
        EXPECT_TRUE(seen.insert(GlyphFor(ch)).second) << "'" << ch << "' looks like another";
        EXPECT_NE(GlyphFor(ch), GlyphBits{}) << ch;
    }
    EXPECT_EQ(GlyphFor(' '), GlyphBits{});
}

}  // namespace
}  // namespace quil
