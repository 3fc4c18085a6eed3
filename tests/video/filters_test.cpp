// What a user sees of the drawing methods' filters, on small synthetic pictures: sizes, flat
// areas, straight edges, thin diagonal lines, colours staying within their neighbourhood, and
// the NTSC filter's fringes, phases and merged fields.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "video/drawing_methods.h"
#include "video/filters/hqx.h"
#include "video/filters/nes_ntsc.h"
#include "video/filters/super2xsai.h"

namespace quil {
namespace {

constexpr int kW = kPictureWidth;   // 256
constexpr int kH = kPictureHeight;  // 224
// Pixels outside a filter's output are preset to this value. Any pixel that still holds it
// afterwards was never written.
constexpr uint32_t kUnwritten = 0xA5A5A5A5;

// These take the channels of a 0x00RRGGBB pixel.
int Red(uint32_t p) {
    return static_cast<int>(p >> 16 & 0xFF);
}
int Green(uint32_t p) {
    return static_cast<int>(p >> 8 & 0xFF);
}
int Blue(uint32_t p) {
    return static_cast<int>(p & 0xFF);
}

// A 32-bit picture with its rows `pitch` pixels apart, so filters can be given a wider buffer
// than the picture and caught writing outside it.
struct Image {
    int width, height, pitch;
    std::vector<uint32_t> px;
    // The buffer gets margin extra columns and margin extra rows, so a write past the right edge
    // or below the last row lands in memory the tests can check.
    Image(int w, int h, int margin = 0, uint32_t fill = 0)
        : width(w),
          height(h),
          pitch(w + margin),
          px(static_cast<size_t>(w + margin) * (h + margin), fill) {}
    uint32_t& At(int x, int y) { return px[static_cast<size_t>(y) * pitch + x]; }
    uint32_t At(int x, int y) const { return px[static_cast<size_t>(y) * pitch + x]; }
    // The filters take their pitch in bytes, which is four per 32-bit pixel.
    long PitchBytes() const { return pitch * 4L; }
};

// The 32-bit magnifiers, as the display calls them on the picture (rows with a pitch).
struct Magnifier {
    std::string name;
    int scale;
    std::function<void(const Image& src, Image& dst)> run;
};

// Three hqx scales and Super2xSaI at 2x, each run with the source and output pitches in bytes.
std::vector<Magnifier> Magnifiers() {
    std::vector<Magnifier> list;
    for (int scale = 2; scale <= 4; ++scale) {
        list.push_back(
            {"hq" + std::to_string(scale) + "x", scale, [scale](const Image& s, Image& d) {
                 hqxInit();
                 HqxScale(scale, s.px.data(), s.PitchBytes(), d.px.data(), d.PitchBytes(), s.width,
                          s.height);
             }});
    }
    list.push_back({"Super2xSaI", 2, [](const Image& s, Image& d) {
                        Super2xSaI(s.px.data(), s.PitchBytes(), 32, d.px.data(), d.PitchBytes(),
                                   s.width, s.height);
                    }});
    return list;
}

Image Magnify(const Magnifier& m, const Image& src) {
    // The output is packed, with no margin, at scale times the source size.
    Image out(src.width * m.scale, src.height * m.scale);
    m.run(src, out);
    return out;
}

// Every state is filled by nes_ntsc_init from its setup before any blit reads it.
std::unique_ptr<NesNtscState> NtscState(const NesNtscSetup& setup) {
    auto state = std::make_unique<NesNtscState>();
    nes_ntsc_init(state.get(), &setup);
    return state;
}

struct Preset {
    const char* name;
    const NesNtscSetup* setup;
};
const Preset kPresets[] = {
    {"composite", &nes_ntsc_composite},
    {"s-video", &nes_ntsc_svideo},
    {"rgb", &nes_ntsc_rgb},
};

// Rows of NES colour indices.
using IndexPicture = std::vector<uint8_t>;

Image NtscBlit(const NesNtscState& state, const IndexPicture& in, int width, int height,
               int burstPhase) {
    // The output width comes from NesNtscOutWidth, which is 604 for a 256-pixel row.
    Image out(NesNtscOutWidth(width), height);
    // The arguments are the state, the indices, the input row length, the burst phase, the input
    // width and height, then the output and its pitch in bytes.
    nes_ntsc_blit(&state, in.data(), width, burstPhase, width, height, out.px.data(),
                  out.PitchBytes());
    return out;
}

// ---- Drawing methods -----------------------------------------------------------------------

TEST(DrawingMethods, NamesAndFilterBufferSizes) {
    const char* names[] = {"Default",       "Nearest neighbor",     "Super2xSaI",
                           "hq2x",          "nes_ntsc (composite)", "nes_ntsc (s-video)",
                           "nes_ntsc (rgb)"};
    for (int m = 0; m < kDrawingMethodCount; ++m) EXPECT_EQ(DrawingMethodName(m), names[m]);
    // A method number past the list gives an empty name.
    EXPECT_EQ(DrawingMethodName(7), "");

    struct Case {
        int method, backWidth, backHeight, width, height;
    };
    // Default and unknown methods need no filter buffer (0 x 0), Super2xSaI always needs 512 x 448
    // and NTSC always needs 604 x 224. Nearest and hqx take the whole multiple of 256 x 224 that
    // the back buffer holds, from 1 to 4 times. For example, 768 x 700 gives 768 x 672, 1280 x
    // 1024 gives 1024 x 896, and method 3 at 200 x 200 still gets 256 x 224.
    const Case cases[] = {
        {0, 768, 672, 0, 0},       {1, 512, 448, 512, 448},    {1, 768, 700, 768, 672},
        {3, 1024, 896, 1024, 896}, {3, 1280, 1024, 1024, 896}, {3, 256, 224, 256, 224},
        {3, 200, 200, 256, 224},   {2, 256, 224, 512, 448},    {2, 1920, 1080, 512, 448},
        {4, 768, 672, 604, 224},   {5, 800, 600, 604, 224},    {6, 1024, 896, 604, 224},
        {7, 1024, 896, 0, 0},      {1, 4000, 4000, 1024, 896}, {1, 1170, 1024, 1024, 896},
    };
    for (const Case& c : cases) {
        const PixelSize size = FilterBufferSize(c.method, c.backWidth, c.backHeight);
        EXPECT_EQ(size.width, c.width) << "method " << c.method << " at " << c.backWidth;
        EXPECT_EQ(size.height, c.height) << "method " << c.method << " at " << c.backWidth;
    }
    // hqx fits only 512, 768 and 1024 wide buffers.
    EXPECT_EQ(HqxScaleForWidth(512), 2);
    EXPECT_EQ(HqxScaleForWidth(768), 3);
    EXPECT_EQ(HqxScaleForWidth(1024), 4);
    EXPECT_EQ(HqxScaleForWidth(256), 0);
    EXPECT_EQ(HqxScaleForWidth(604), 0);
    // Only the NTSC methods take the frame as colour indices; meaningless values draw as
    // "Default".
    for (int m = -1; m <= 7; ++m) EXPECT_EQ(DrawsFromColourIndices(m), m >= 4 && m <= 6) << m;
    // Out-of-range numbers fall back to Default, while a valid number maps to its own method.
    EXPECT_EQ(KnownDrawingMethod(7), kMethodDefault);
    EXPECT_EQ(KnownDrawingMethod(-1), kMethodDefault);
    EXPECT_EQ(KnownDrawingMethod(6), kMethodNtscRgb);
}

TEST(DrawingMethods, OptionsListsFollowResolutionAndColourDepth) {
    using List = std::vector<std::string>;
    const List ntsc = {"nes_ntsc (composite)", "nes_ntsc (s-video)", "nes_ntsc (rgb)"};
    auto with = [](List a, const List& b) {
        a.insert(a.end(), b.begin(), b.end());
        return a;
    };
    const List base = {"Default", "Nearest neighbor", "Super2xSaI"};

    // Zoom 1 offers only Default. Zoom 2 adds hq2x but no NTSC method, since 604 pixels do not fit
    // in 512. Zooms 3 and 4 add their matching hqx and all three NTSC methods. With a false second
    // argument, only Default remains.
    EXPECT_EQ(WindowedDrawingMethods(1, true), List{"Default"});
    EXPECT_EQ(WindowedDrawingMethods(2, true), with(base, {"hq2x"}));
    EXPECT_EQ(WindowedDrawingMethods(3, true), with(with(base, {"hq3x"}), ntsc));
    EXPECT_EQ(WindowedDrawingMethods(4, true), with(with(base, {"hq4x"}), ntsc));
    EXPECT_EQ(WindowedDrawingMethods(4, false), List{"Default"});

    // The hqx entry follows the mode: 480 and 600 lines give hq2x, 768 gives hq3x and 1024 gives
    // hq4x. 640 x 400 lists only Default.
    EXPECT_EQ(FullscreenDrawingMethods(640, 480, true), with(with(base, {"hq2x"}), ntsc));
    EXPECT_EQ(FullscreenDrawingMethods(800, 600, true), with(with(base, {"hq2x"}), ntsc));
    EXPECT_EQ(FullscreenDrawingMethods(1024, 768, true), with(with(base, {"hq3x"}), ntsc));
    EXPECT_EQ(FullscreenDrawingMethods(1280, 1024, true), with(with(base, {"hq4x"}), ntsc));
    EXPECT_EQ(FullscreenDrawingMethods(640, 400, true), List{"Default"});
    EXPECT_EQ(FullscreenDrawingMethods(1920, 1080, false), List{"Default"});
}

TEST(PointScale, CopiesTheSourcePixelUnderEachOutputPixel) {
    Image src(kW, kH);
    for (int y = 0; y < kH; ++y) {
        // Each source pixel holds its row above bit 8 and its column in the low byte, so any
        // output pixel names the source pixel it copied.
        for (int x = 0; x < kW; ++x) src.At(x, y) = static_cast<uint32_t>(y << 8 | x);
    }
    // Whole multiples repeat each pixel n x n times.
    Image twice(512, 448, 3, kUnwritten);
    PointScale(src.px.data(), src.PitchBytes(), kW, kH, twice.px.data(), twice.PitchBytes(), 512,
               448);
    for (int y = 0; y < 448; ++y) {
        for (int x = 0; x < 512; ++x) ASSERT_EQ(twice.At(x, y), src.At(x / 2, y / 2));
        for (int x = 512; x < twice.pitch; ++x) ASSERT_EQ(twice.At(x, y), kUnwritten);
    }
    // Thirds: the steps 256 / 768 and 224 / 672 of 65536, truncated, are 21845 each, a hair
    // under a third, so output column 3 still reads source column 0 and the last reads 255.
    Image thrice(768, 672);
    PointScale(src.px.data(), src.PitchBytes(), kW, kH, thrice.px.data(), thrice.PitchBytes(), 768,
               672);
    // Each pair is an output coordinate and the source coordinate expected there, used for both
    // columns and rows. 767 is only a valid column, so rows of 672 or more are skipped. For
    // example, 4 * 21845 = 87380, and >> 16 gives 1, while 767 * 21845 >> 16 gives 255.
    const int thirds[][2] = {{0, 0}, {2, 0}, {3, 0}, {4, 1}, {500, 166}, {671, 223}, {767, 255}};
    for (const auto& c : thirds) {
        for (const auto& r : thirds) {
            if (r[0] >= 672) continue;
            EXPECT_EQ(thrice.At(c[0], r[0]), src.At(c[1], r[1])) << c[0] << "," << r[0];
        }
    }
    // Other sizes step by truncated 16.16 fractions: 256 -> 300 columns, 224 -> 250 rows.
    Image odd(300, 250);
    PointScale(src.px.data(), src.PitchBytes(), kW, kH, odd.px.data(), odd.PitchBytes(), 300, 250);
    // 256 * 65536 / 300 truncates to a step of 55924. Column 150 gives 8388600 >> 16 = 127, just
    // short of 128, and column 299 gives 255.
    const int columns[][2] = {{0, 0}, {1, 0}, {150, 127}, {299, 255}};
    const int rows[][2] = {{0, 0}, {125, 111}, {249, 223}};  // 125 * 58720 >> 16 = 111
    for (const auto& c : columns) {
        for (const auto& r : rows) {
            EXPECT_EQ(odd.At(c[0], r[0]), src.At(c[1], r[1])) << c[0] << "," << r[0];
        }
    }
}

// ---- The magnifiers ------------------------------------------------------------------------

TEST(Magnifiers, FillExactlyTheirOutputSize) {
    Image src(kW, kH);
    // A linear congruential sequence from a fixed seed gives the same 24-bit colours on every run.
    uint32_t seed = 7;
    for (uint32_t& p : src.px) {
        seed = seed * 1103515245u + 12345u;
        p = (seed >> 8) & 0xFFFFFF;
    }
    const std::pair<std::string, PixelSize> expected[] = {{"hq2x", {512, 448}},
                                                          {"hq3x", {768, 672}},
                                                          {"hq4x", {1024, 896}},
                                                          {"Super2xSaI", {512, 448}}};
    for (const Magnifier& m : Magnifiers()) {
        PixelSize size{};
        for (const auto& [name, s] : expected) {
            if (name == m.name) size = s;
        }
        // A margin of 5 columns and 5 rows, all preset, surrounds the expected output area.
        Image out(size.width, size.height, 5, kUnwritten);
        m.run(src, out);
        for (int y = 0; y < out.height + 5; ++y) {
            for (int x = 0; x < out.pitch; ++x) {
                const bool inside = x < size.width && y < size.height;
                // The check works both ways. An inside pixel still preset was missed, and an
                // outside pixel that changed was a stray write.
                ASSERT_EQ(out.At(x, y) == kUnwritten, !inside) << m.name << " at " << x << "," << y;
            }
        }
    }
    // The packed-row calls draw the same as the pitched ones.
    const auto hq = [&](int scale, void (*packed)(const uint32_t*, uint32_t*, int, int)) {
        Image a(kW * scale, kH * scale), b(kW * scale, kH * scale);
        packed(src.px.data(), a.px.data(), kW, kH);
        HqxScale(scale, src.px.data(), src.PitchBytes(), b.px.data(), b.PitchBytes(), kW, kH);
        EXPECT_EQ(a.px, b.px) << "hq" << scale << "x";
    };
    hq(2, hq2x_32);
    hq(3, hq3x_32);
    hq(4, hq4x_32);
}

TEST(Magnifiers, UnsupportedRequestsDrawNothing) {
    Image src(kW, kH, 0, 0x123456);
    Image out(1024, 896, 0, kUnwritten);
    // In turn: scale 5, zero width, 24-bit depth for Super2xSaI, and a negative height. None of
    // these may write anything.
    HqxScale(5, src.px.data(), src.PitchBytes(), out.px.data(), out.PitchBytes(), kW, kH);
    HqxScale(2, src.px.data(), src.PitchBytes(), out.px.data(), out.PitchBytes(), 0, kH);
    Super2xSaI(src.px.data(), src.PitchBytes(), 24, out.px.data(), out.PitchBytes(), kW, kH);
    Super2xSaI(src.px.data(), src.PitchBytes(), 32, out.px.data(), out.PitchBytes(), kW, -1);
    EXPECT_TRUE(
        std::all_of(out.px.begin(), out.px.end(), [](uint32_t p) { return p == kUnwritten; }));
}

TEST(Magnifiers, FlatAreasStayFlat) {
    for (uint32_t colour : {0x000000u, 0x4080C0u, 0xFFFFFFu, 0xB53120u}) {
        const Image src(kW, kH, 0, colour);
        for (const Magnifier& m : Magnifiers()) {
            const Image out = Magnify(m, src);
            EXPECT_TRUE(
                std::all_of(out.px.begin(), out.px.end(), [&](uint32_t p) { return p == colour; }))
                << m.name << " on " << std::hex << colour;
        }
    }
}

TEST(Magnifiers, StraightEdgesStaySharp) {
    const uint32_t a = 0x2038EC, b = 0xFCE4A0;
    // A vertical edge at x = 100 and a horizontal one at y = 90 (a quarter of the picture in b).
    Image src(kW, kH);
    for (int y = 0; y < kH; ++y) {
        for (int x = 0; x < kW; ++x) src.At(x, y) = (x >= 100 && y >= 90) ? b : a;
    }
    for (const Magnifier& m : Magnifiers()) {
        const Image out = Magnify(m, src);
        const int s = m.scale;
        for (int y = 0; y < out.height; ++y) {
            for (int x = 0; x < out.width; ++x) {
                // Away from the one corner pixel, every output pixel is one of the two colours,
                // on its own side of the edge.
                if (std::abs(x / s - 100) <= 1 && std::abs(y / s - 90) <= 1) continue;
                // In output pixels the edges sit at 100 * s and 90 * s.
                const uint32_t want = (x >= 100 * s && y >= 90 * s) ? b : a;
                ASSERT_EQ(out.At(x, y), want) << m.name << " at " << x << "," << y;
            }
        }
    }
}

// The line's centre in each output row: the mean position weighted by brightness.
std::vector<double> RowCentres(const Image& out, int firstRow, int lastRow, double* minCoverage,
                               double* maxCoverage) {
    // Green serves as brightness because the line is white on black. A row's sum is how many
    // pixels wide the line is in that row.
    std::vector<double> centres;
    *minCoverage = 1e9;
    *maxCoverage = 0;
    for (int y = firstRow; y <= lastRow; ++y) {
        double sum = 0, weighted = 0;
        for (int x = 0; x < out.width; ++x) {
            const double v = Green(out.At(x, y)) / 255.0;
            sum += v;
            weighted += v * x;
        }
        centres.push_back(weighted / sum);
        *minCoverage = std::min(*minCoverage, sum);
        *maxCoverage = std::max(*maxCoverage, sum);
    }
    return centres;
}

TEST(Magnifiers, OnePixelDiagonalBecomesASmoothDiagonal) {
    // White one-pixel lines on black, running down to the right and down to the left.
    for (int direction : {1, -1}) {
        Image src(kW, kH);
        for (int i = 0; i < 120; ++i) {
            // The line runs from 60, 50 to 179, 169, or from 190, 50 to 71, 169. The rows checked,
            // source rows 60 to 160, stay clear of its ends.
            src.At(direction > 0 ? 60 + i : 190 - i, 50 + i) = 0xFFFFFF;
        }
        auto check = [&](const std::string& name, const Image& out, int s, bool smooth) {
            double minCoverage, maxCoverage;
            const auto centres = RowCentres(out, 60 * s, 160 * s, &minCoverage, &maxCoverage);
            // A smooth line moves one output pixel per output row; a staircase stands still
            // for s - 1 rows and then jumps s pixels.
            double worst = 0;
            for (size_t i = 1; i < centres.size(); ++i) {
                // A smooth line moves by one output pixel per row, which scores 0 here. A 2x
                // staircase alternates steps of 0 and 2, which both score 1.
                worst = std::max(worst, std::abs(std::abs(centres[i] - centres[i - 1]) - 1.0));
            }
            if (smooth) {
                EXPECT_LT(worst, 0.35) << name << " direction " << direction;
                // The line keeps its weight: about one source pixel's width in every row.
                EXPECT_GT(minCoverage, 0.6 * s) << name;
                EXPECT_LT(maxCoverage, 1.4 * s) << name;
            } else {
                // Nearest neighbour at 2x is exactly such a staircase, so its worst score reaches
                // 1.
                EXPECT_GE(worst, 0.99) << name << " should be a staircase";
            }
        };
        for (const Magnifier& m : Magnifiers()) check(m.name, Magnify(m, src), m.scale, true);
        Image nearest(512, 448);
        PointScale(src.px.data(), src.PitchBytes(), kW, kH, nearest.px.data(), nearest.PitchBytes(),
                   512, 448);
        check("nearest neighbour", nearest, 2, false);
    }
}

TEST(Magnifiers, LonePixelStaysASolidDot) {
    Image src(kW, kH);
    src.At(100, 100) = 0xFFFFFF;
    for (const Magnifier& m : Magnifiers()) {
        const Image out = Magnify(m, src);
        const int s = m.scale;
        double sum = 0;
        int brightest = 0;
        // This is the 3 x 3 block of source pixels around the dot, measured in output pixels.
        for (int y = 99 * s; y < 102 * s; ++y) {
            for (int x = 99 * s; x < 102 * s; ++x) {
                sum += Green(out.At(x, y)) / 255.0;
                brightest = std::max(brightest, Green(out.At(x, y)));
            }
        }
        // At least three quarters of its brightness stays, and its middle stays (nearly) white.
        EXPECT_GE(sum, 0.75 * s * s - 0.01) << m.name;
        EXPECT_GE(brightest, 0xD0) << m.name;
    }
}

TEST(Magnifiers, OutputColoursStayWithinTheirNeighbourhood) {
    // Random pictures from a few colours (runs, edges, near-alike colours) and from any colour.
    const uint32_t palette[6] = {0x000000, 0xFCFCFC, 0x0058F8, 0x0060F0, 0xB8F818, 0xA81000};
    for (int kind = 0; kind < 2; ++kind) {
        const int w = 96, h = 80;  // small: every pixel of the output is checked
        Image src(w, h);
        uint32_t seed = 99 + kind;
        for (int y = 0; y < h; ++y) {
            for (int x = 0; x < w; ++x) {
                seed = seed * 1664525u + 1013904223u;
                // In the first kind, seed >> 30 is nonzero three times in four, so most pixels
                // repeat their left neighbour and form runs. Otherwise the pixel is a palette
                // colour, or in the second kind any 24-bit colour.
                const bool repeat = kind == 0 && x > 0 && (seed >> 30) != 0;
                src.At(x, y) = repeat      ? src.At(x - 1, y)
                               : kind == 0 ? palette[(seed >> 8) % 6]
                                           : (seed >> 8) & 0xFFFFFF;
            }
        }
        for (const Magnifier& m : Magnifiers()) {
            const Image out = Magnify(m, src);
            for (int y = 0; y < out.height; ++y) {
                for (int x = 0; x < out.width; ++x) {
                    // Each output channel must lie between the lowest and highest value of that
                    // channel across the 3 x 3 source pixels around its source pixel. The
                    // neighbourhood is clamped at the picture's edges. A filter may blend
                    // neighbours but not overshoot them.
                    const int sx = x / m.scale, sy = y / m.scale;
                    int lo[3] = {255, 255, 255}, hi[3] = {0, 0, 0};
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            const uint32_t p = src.At(std::clamp(sx + dx, 0, w - 1),
                                                      std::clamp(sy + dy, 0, h - 1));
                            const int ch[3] = {Red(p), Green(p), Blue(p)};
                            for (int i = 0; i < 3; ++i) {
                                lo[i] = std::min(lo[i], ch[i]);
                                hi[i] = std::max(hi[i], ch[i]);
                            }
                        }
                    }
                    const uint32_t p = out.At(x, y);
                    const int ch[3] = {Red(p), Green(p), Blue(p)};
                    for (int i = 0; i < 3; ++i) {
                        ASSERT_TRUE(ch[i] >= lo[i] && ch[i] <= hi[i])
                            << m.name << " at " << x << "," << y << " channel " << i;
                    }
                }
            }
        }
    }
}

TEST(Super2xSaI, SixteenBitPicturesScaleLikeThirtyTwoBitOnes) {
    // A 5-6-5 picture of a diagonal line: the same shape comes out as from 32-bit pixels.
    const int w = 32, h = 32;
    // The source pitch is w * 2 bytes, and the output pitch is 2w pixels of 2 bytes, which is w *
    // 4.
    std::vector<uint16_t> src(w * h, 0x0000), dst(4 * w * h, 0x1234);
    Image src32(w, h), dst32(2 * w, 2 * h);
    for (int i = 4; i < 28; ++i) {
        src[i * w + i] = 0xFFFF;
        src32.At(i, i) = 0xFFFFFF;
    }
    Super2xSaI(src.data(), w * 2, 16, dst.data(), w * 4, w, h);
    Super2xSaI(src32.px.data(), src32.PitchBytes(), 32, dst32.px.data(), dst32.PitchBytes(), w, h);
    for (int y = 0; y < 2 * h; ++y) {
        for (int x = 0; x < 2 * w; ++x) {
            // In 5-6-5 the green field is bits 5 to 10. It is scaled from 0..63 to 0..255 and may
            // differ by up to 6.
            const int g16 = (dst[y * 2 * w + x] >> 5) & 0x3F, g32 = Green(dst32.At(x, y));
            ASSERT_NEAR(g16 * 255.0 / 63, g32, 6) << x << "," << y;
        }
    }
}

// ---- The NTSC filter -----------------------------------------------------------------------

TEST(NesNtsc, OutputIs604PixelsFor256AndStaysInItsRows) {
    EXPECT_EQ(NesNtscOutWidth(256), 604);
    static_assert(sizeof(NesNtscState) <= kNesNtscStateBytes);
    IndexPicture in(kW * kH);
    // The indices cycle through all 64 colours.
    for (size_t i = 0; i < in.size(); ++i) in[i] = static_cast<uint8_t>(i * 7 % 64);
    for (const Preset& p : kPresets) {
        const auto state = NtscState(*p.setup);
        Image out(604, kH, 6, kUnwritten);
        nes_ntsc_blit(state.get(), in.data(), kW, 1, kW, kH, out.px.data(), out.PitchBytes());
        for (int y = 0; y < kH + 6; ++y) {
            for (int x = 0; x < out.pitch; ++x) {
                const bool inside = x < 604 && y < kH;
                ASSERT_EQ(out.At(x, y) == kUnwritten, !inside) << p.name << " at " << x << "," << y;
            }
        }
    }
    // Other widths use the same rule, and unusable sizes draw nothing.
    const auto state = NtscState(nes_ntsc_composite);
    // For each width, the last output column is written and the first column past it is left
    // alone.
    for (int width : {1, 2, 3, 100, 1024}) {
        IndexPicture row(width, 0x16);
        Image out(NesNtscOutWidth(width), 1, 4, kUnwritten);
        nes_ntsc_blit(state.get(), row.data(), width, 0, width, 1, out.px.data(), out.PitchBytes());
        EXPECT_NE(out.At(NesNtscOutWidth(width) - 1, 0), kUnwritten) << width;
        EXPECT_EQ(out.At(NesNtscOutWidth(width), 0), kUnwritten) << width;
    }
    Image out(604, 4, 0, kUnwritten);
    // An input width of 0, or a width of 2000 whose output would not fit, draws nothing.
    nes_ntsc_blit(state.get(), in.data(), kW, 0, 0, 4, out.px.data(), out.PitchBytes());
    nes_ntsc_blit(state.get(), in.data(), 2000, 0, 2000, 1, out.px.data(), out.PitchBytes());
    EXPECT_TRUE(
        std::all_of(out.px.begin(), out.px.end(), [](uint32_t p) { return p == kUnwritten; }));
}

TEST(NesNtsc, PaletteLooksLikeTheConsolesColours) {
    const auto state = NtscState(nes_ntsc_composite);
    // The palette is indexed by colour index.
    const auto pal = NesNtscPalette(*state);
    EXPECT_EQ(pal[0x20], 0xFFFFFFu);
    EXPECT_EQ(pal[0x30], 0xFFFFFFu);
    EXPECT_EQ(pal[0x0F], 0x000000u);
    EXPECT_EQ(pal[0x0D], 0x000000u);  // below black
    // The greys have equal channels, and 0x00 is darker than 0x3D.
    for (int grey : {0x00, 0x10, 0x2D, 0x3D}) {
        EXPECT_EQ(Red(pal[grey]), Green(pal[grey])) << grey;
        EXPECT_EQ(Green(pal[grey]), Blue(pal[grey])) << grey;
    }
    EXPECT_LT(Green(pal[0x00]), Green(pal[0x3D]));
    auto dominant = [&](int colour) {
        const uint32_t p = pal[colour];
        // 'r' if red beats both other channels, otherwise 'g' if green beats blue, otherwise 'b'.
        return Red(p) > Green(p) && Red(p) > Blue(p) ? 'r' : Green(p) > Blue(p) ? 'g' : 'b';
    };
    EXPECT_EQ(dominant(0x16), 'r');
    EXPECT_EQ(dominant(0x12), 'b');
    EXPECT_EQ(dominant(0x1A), 'g');
    EXPECT_GT(std::min(Red(pal[0x28]), Green(pal[0x28])), Blue(pal[0x28]) + 100);  // yellow
    // The flat colours are the same for every preset.
    for (const Preset& p : kPresets) EXPECT_EQ(NesNtscPalette(*NtscState(*p.setup)), pal) << p.name;
}

TEST(NesNtsc, FlatAreasShowTheirPaletteColourInEveryPhase) {
    for (const Preset& p : kPresets) {
        const auto state = NtscState(*p.setup);
        const auto pal = NesNtscPalette(*state);
        for (uint8_t colour : {0x30, 0x16, 0x12, 0x2A, 0x0F, 0x00, 0x3D, 0x28}) {
            // Six rows of a single colour are blitted in each of burst phases 0, 1 and 2.
            const IndexPicture in(kW * 6, colour);
            for (int phase = 0; phase < 3; ++phase) {
                const Image out = NtscBlit(*state, in, kW, 6, phase);
                for (int y = 0; y < 6; ++y) {
                    // Away from the bleed into the black around the picture.
                    for (int x = 10; x < 594; ++x) {
                        ASSERT_EQ(out.At(x, y), pal[colour])
                            << p.name << " colour " << int(colour) << " at " << x << "," << y;
                    }
                }
            }
        }
    }
}

// How far a colour lies from every blend of a and b.
double DistanceFromBlend(uint32_t p, uint32_t a, uint32_t b) {
    // Projects p - a onto the segment from a to b, clamps that fraction t to 0..1, and returns the
    // length of what is left over. For black to white and p pure red, t = 65025 / 195075 = 1/3 and
    // the remainder (170, -85, -85) has length about 208. If a equals b, the result is just p's
    // distance from a.
    const double v[3] = {double(Red(b) - Red(a)), double(Green(b) - Green(a)),
                         double(Blue(b) - Blue(a))};
    const double w[3] = {double(Red(p) - Red(a)), double(Green(p) - Green(a)),
                         double(Blue(p) - Blue(a))};
    const double vv = v[0] * v[0] + v[1] * v[1] + v[2] * v[2];
    const double t =
        vv > 0 ? std::clamp((w[0] * v[0] + w[1] * v[1] + w[2] * v[2]) / vv, 0.0, 1.0) : 0;
    double d = 0;
    for (int i = 0; i < 3; ++i) d += (w[i] - t * v[i]) * (w[i] - t * v[i]);
    return std::sqrt(d);
}

struct Artifacts {
    double stripeColour;  // mean colourfulness of black and white one-pixel stripes
    double fringe;        // worst distance from a blend of two neighbouring bars
    int rowToRow;         // worst channel difference between consecutive rows at bar edges
};

Artifacts MeasureArtifacts(const NesNtscSetup& setup) {
    const auto state = NtscState(setup);
    const auto pal = NesNtscPalette(*state);
    const int rows = 6;
    IndexPicture stripes(kW * rows), bars(kW * rows);
    // Bars of colours the screen can show exactly (no channel clipped), light next to dark.
    const uint8_t barColours[8] = {0x37, 0x00, 0x3B, 0x2D, 0x38, 0x10, 0x3A, 0x3D};
    for (int y = 0; y < rows; ++y) {
        for (int x = 0; x < kW; ++x) {
            // The columns alternate one pixel of 0x0F with one pixel of 0x30.
            stripes[y * kW + x] = (x & 1) ? 0x30 : 0x0F;
            // Eight bars, each 32 input pixels wide.
            bars[y * kW + x] = barColours[x / 32];
        }
    }
    Artifacts a{};
    const Image s = NtscBlit(*state, stripes, kW, rows, 0);
    int n = 0;
    for (int y = 0; y < rows; ++y) {
        // Twenty output pixels at each side are skipped to avoid the bleed into the surrounding
        // black. Colourfulness is the largest difference between two channels, which is 0 for any
        // grey.
        for (int x = 20; x < 584; ++x, ++n) {
            const uint32_t p = s.At(x, y);
            a.stripeColour += std::max({std::abs(Red(p) - Green(p)), std::abs(Green(p) - Blue(p)),
                                        std::abs(Red(p) - Blue(p))});
        }
    }
    a.stripeColour /= n;
    const Image b = NtscBlit(*state, bars, kW, rows, 0);
    for (int y = 0; y < rows; ++y) {
        for (int x = 4; x < 600; ++x) {
            // The output pixel's place in input pixels, and the bar edge nearest to it.
            const double at = (24.0 * x - 68) / 56;
            // For example, output x = 300 gives at = 7132 / 56 = 127.4, and 127.4 / 32 rounds to
            // 4, the edge between bars 3 and 4. Clamping to 1..7 makes pixels near either end use
            // the first or last edge.
            const int edge = std::clamp(static_cast<int>(std::lround(at / 32)), 1, 7);
            a.fringe = std::max(a.fringe, DistanceFromBlend(b.At(x, y), pal[barColours[edge - 1]],
                                                            pal[barColours[edge]]));
            // Each row is compared with the one below it, so the last row has no partner.
            if (y + 1 < rows) {
                const uint32_t p = b.At(x, y), q = b.At(x, y + 1);
                a.rowToRow = std::max({a.rowToRow, std::abs(Red(p) - Red(q)),
                                       std::abs(Green(p) - Green(q)), std::abs(Blue(p) - Blue(q))});
            }
        }
    }
    return a;
}

TEST(NesNtsc, CompositeShowsFringesThatRgbDoesNot) {
    const Artifacts composite = MeasureArtifacts(nes_ntsc_composite);
    const Artifacts svideo = MeasureArtifacts(nes_ntsc_svideo);
    const Artifacts rgb = MeasureArtifacts(nes_ntsc_rgb);
    // Fine black and white stripes turn into colour on composite only (luma read as chroma).
    EXPECT_GT(composite.stripeColour, 60);
    EXPECT_LT(svideo.stripeColour, 3);
    EXPECT_LT(rgb.stripeColour, 3);
    // Bar edges: composite shows colours that are no blend of the two bars, changing from row
    // to row with the row's phase; s-video a little of it; RGB only blends, the same on every row.
    EXPECT_GT(composite.fringe, 50);
    EXPECT_GT(composite.rowToRow, 50);
    EXPECT_LT(svideo.fringe, composite.fringe / 2);
    EXPECT_LT(svideo.rowToRow, composite.rowToRow / 2);
    EXPECT_LT(rgb.fringe, 3);
    EXPECT_EQ(rgb.rowToRow, 0);
}

TEST(NesNtsc, CompositeFramesAlternateUnlessFieldsAreMerged) {
    // Bars, stripes and a diagonal: edges in every direction.
    IndexPicture in(kW * 32);
    for (int y = 0; y < 32; ++y) {
        for (int x = 0; x < kW; ++x) {
            // The diagonal x = y + 100 is 0x30. Left of 64 are one-pixel stripes of 0x30 and 0x0F.
            // The rest are bars 24 pixels wide, cycling through 12 colours from 0x11.
            in[y * kW + x] = x == y + 100 ? 0x30
                             : x < 64     ? ((x & 1) ? 0x30 : 0x0F)
                                          : 0x11 + (x / 24) % 12;
        }
    }
    const auto plain = NtscState(nes_ntsc_composite);
    const Image f0 = NtscBlit(*plain, in, kW, 32, 0);
    const Image f1 = NtscBlit(*plain, in, kW, 32, 1);
    // Plain composite output changes between burst phases 0 and 1.
    EXPECT_NE(f0.px, f1.px);

    NesNtscSetup merged = nes_ntsc_composite;
    merged.mergeFields = 1;
    const auto state = NtscState(merged);
    const Image m0 = NtscBlit(*state, in, kW, 32, 0);
    const Image m1 = NtscBlit(*state, in, kW, 32, 1);
    EXPECT_EQ(m0.px, m1.px);  // two successive frames look the same
    // ...and show what the two alternating frames show together, where nothing was clipped.
    int checked = 0;
    for (size_t i = 0; i < m0.px.size(); ++i) {
        const uint32_t a = f0.px[i], b = f1.px[i], m = m0.px[i];
        const int ca[3] = {Red(a), Green(a), Blue(a)}, cb[3] = {Red(b), Green(b), Blue(b)};
        const int cm[3] = {Red(m), Green(m), Blue(m)};
        for (int c = 0; c < 3; ++c) {
            // Only channels clipped in neither frame are compared, because clipping loses the
            // value the average would need.
            if (std::min(ca[c], cb[c]) > 0 && std::max(ca[c], cb[c]) < 255) {
                ASSERT_NEAR(cm[c], (ca[c] + cb[c]) / 2.0, 4.0) << "pixel " << i;
                ++checked;
            }
        }
    }
    // More than 10000 compared channels are needed so that the average check cannot pass by
    // finding nothing to check.
    EXPECT_GT(checked, 10000);
}

TEST(NesNtsc, ReadsOnlyTheColourBitsOfEachByte) {
    IndexPicture in(kW * 4), high(kW * 4);
    for (size_t i = 0; i < in.size(); ++i) {
        in[i] = static_cast<uint8_t>(i * 13 % 64);
        // Every byte gets 0x40 or 0xC0 set above its low six bits. The identical output shows
        // those upper bits are ignored.
        high[i] = static_cast<uint8_t>(in[i] | (i % 3 == 0 ? 0xC0 : 0x40));
    }
    const auto state = NtscState(nes_ntsc_composite);
    EXPECT_EQ(NtscBlit(*state, in, kW, 4, 0).px, NtscBlit(*state, high, kW, 4, 0).px);
}

TEST(NesNtsc, EverySumFitsTheTableEvenForStrongSetups) {
    std::vector<NesNtscSetup> setups = {nes_ntsc_composite, nes_ntsc_svideo, nes_ntsc_rgb};
    for (int i = 0; i < 3; ++i) {
        NesNtscSetup merged = setups[i];
        merged.mergeFields = 1;
        setups.push_back(merged);
    }
    for (double brightness : {-1.0, 1.0}) {
        NesNtscSetup strong = nes_ntsc_composite;
        // Contrast and saturation at 5 with full sharpness, at both ends of brightness, with and
        // without directColour.
        strong.contrast = 5;
        strong.saturation = 5;
        strong.sharpness = 1;
        strong.brightness = brightness;
        setups.push_back(strong);
        strong.directColour = 1;
        setups.push_back(strong);
    }
    NesNtscSetup broken = nes_ntsc_svideo;
    // A NaN hue and negative gamma and contrast still have to give a state whose sums stay in
    // range.
    broken.hue = std::nan("");
    broken.gamma = -3;
    broken.contrast = -1;
    setups.push_back(broken);
    for (const NesNtscSetup& s : setups) {
        const auto state = NtscState(s);
        // With the bias added, every sum must fall within 0..1023.
        EXPECT_GE(state->sumLow, -kNesNtscBias);
        EXPECT_LE(state->sumHigh, 1023 - kNesNtscBias);
    }
}

}  // namespace
}  // namespace quil
