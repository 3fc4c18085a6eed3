#include "video/filters/super2xsai.h"

#include <algorithm>
#include <array>

namespace quil {

namespace {

constexpr int kMaxWidth = 1024;  // the scratch rows live on the stack

// Pixel formats: the bits that make up the colour, and the colour bits without each field's
// lowest bit (for halving without carries between fields).
struct Format32 {
    using Pixel = uint32_t;
    static constexpr uint32_t kColour = 0xFFFFFF;
    static constexpr uint32_t kHigh = 0xFEFEFE;
};
struct Format16 {
    using Pixel = uint16_t;
    static constexpr uint32_t kColour = 0xFFFF;
    static constexpr uint32_t kHigh = 0xF7DE;
};
struct Format15 {
    using Pixel = uint16_t;
    static constexpr uint32_t kColour = 0x7FFF;
    static constexpr uint32_t kHigh = 0x3DEF << 1;  // 0x7BDE
};

// How the diagonals of a 2x2 block [a b; c d] connect.
enum Block : uint8_t {
    kFlat,  // all four alike
    kMain,  // a-d connected (a line running down to the right)
    kAnti,  // b-c connected (a line running down to the left)
    kTie,   // both diagonals match and the surroundings do not tell which one is the line
    kNone,  // no diagonal
    // Three alike: the corner of the odd pixel, at the top left (a), top right (b), bottom
    // left (c) or bottom right (d).
    kOddA,
    kOddB,
    kOddC,
    kOddD,
};

inline bool IsDiagonal(Block k) {
    return k == kMain || k == kAnti || k == kTie;
}

// Whether a midpoint between two pixels of a block is blended: where a diagonal line crosses
// the block, or next to the odd pixel of a corner (which rounds the corner off evenly on
// both of its sides).
inline bool BlendTop(Block k) {
    return IsDiagonal(k) || k == kOddA || k == kOddB;
}
inline bool BlendBottom(Block k) {
    return IsDiagonal(k) || k == kOddC || k == kOddD;
}
inline bool BlendLeft(Block k) {
    return IsDiagonal(k) || k == kOddA || k == kOddC;
}
inline bool BlendRight(Block k) {
    return IsDiagonal(k) || k == kOddB || k == kOddD;
}

template <typename F>
inline uint32_t Average(uint32_t a, uint32_t b) {
    return (a & b) + (((a ^ b) & F::kHigh) >> 1);
}

// A source row with two pixels of padding on each side (the edge pixels repeated), holding
// only the colour bits.
using PaddedRow = std::array<uint32_t, kMaxWidth + 4>;

template <typename F>
void LoadRow(const uint8_t* srcBytes, long srcPitch, int width, int height, int y, PaddedRow& row) {
    y = std::clamp(y, 0, height - 1);
    const auto* p = reinterpret_cast<const typename F::Pixel*>(srcBytes + y * srcPitch);
    for (int x = 0; x < width; ++x) row[x + 2] = p[x] & F::kColour;
    row[0] = row[1] = row[2];
    row[width + 2] = row[width + 3] = row[width + 1];
}

// Classifies the blocks with top-left pixel (x, y) for x in [-1, width - 1] (index x + 1), from
// the rows y - 1 .. y + 2.
void ClassifyRow(const PaddedRow& r0, const PaddedRow& r1, const PaddedRow& r2, const PaddedRow& r3,
                 int width, std::array<Block, kMaxWidth + 1>& out) {
    for (int x = -1; x < width; ++x) {
        const int i = x + 2;
        const uint32_t a = r1[i], b = r1[i + 1], c = r2[i], d = r2[i + 1];
        Block k = kNone;
        if (a == d && b == c) {
            if (a == b) {
                k = kFlat;
            } else {
                // The ring of eight pixels around the block: the colour found there less often
                // is the thin line crossing the other.
                const uint32_t ring[8] = {r0[i],     r0[i + 1], r1[i - 1], r1[i + 2],
                                          r2[i - 1], r2[i + 2], r3[i],     r3[i + 1]};
                int na = 0, nb = 0;
                for (uint32_t v : ring) {
                    na += v == a;
                    nb += v == b;
                }
                k = na < nb ? kMain : nb < na ? kAnti : kTie;
            }
        } else if (a == d || b == c) {
            // Three alike make a corner, two alike across the block a diagonal line.
            if (a == b && a == c) {
                k = kOddD;
            } else if (b == d && c == d) {
                k = kOddA;
            } else if (a == b && b == d) {
                k = kOddC;
            } else if (a == c && c == d) {
                k = kOddB;
            } else {
                k = a == d ? kMain : kAnti;
            }
        }
        out[x + 1] = k;
    }
}

template <typename F>
void Scale(const void* src, long srcPitch, void* dst, long dstPitch, int width, int height) {
    using Pixel = typename F::Pixel;
    const auto* srcBytes = static_cast<const uint8_t*>(src);
    auto* dstBytes = static_cast<uint8_t*>(dst);

    PaddedRow rows[5];                           // source rows y - 2 .. y + 2 by (row + 5) % 5
    std::array<Block, kMaxWidth + 1> blocks[2];  // block rows by (row + 2) % 2
    auto rowSlot = [](int y) { return (y + 5) % 5; };
    auto blockSlot = [](int y) { return (y + 2) % 2; };
    for (int y = -2; y <= 1; ++y) {
        LoadRow<F>(srcBytes, srcPitch, width, height, y, rows[rowSlot(y)]);
    }
    ClassifyRow(rows[rowSlot(-2)], rows[rowSlot(-1)], rows[rowSlot(0)], rows[rowSlot(1)], width,
                blocks[blockSlot(-1)]);

    for (int y = 0; y < height; ++y) {
        LoadRow<F>(srcBytes, srcPitch, width, height, y + 2, rows[rowSlot(y + 2)]);
        ClassifyRow(rows[rowSlot(y - 1)], rows[rowSlot(y)], rows[rowSlot(y + 1)],
                    rows[rowSlot(y + 2)], width, blocks[blockSlot(y)]);
        const PaddedRow& mid = rows[rowSlot(y)];
        const PaddedRow& down = rows[rowSlot(y + 1)];
        const auto& blk = blocks[blockSlot(y)];
        const auto& blkUp = blocks[blockSlot(y - 1)];
        auto* out0 = reinterpret_cast<Pixel*>(dstBytes + (2L * y) * dstPitch);
        auto* out1 = reinterpret_cast<Pixel*>(dstBytes + (2L * y + 1) * dstPitch);

        for (int x = 0; x < width; ++x) {
            const int i = x + 2;
            const uint32_t c = mid[i], e = mid[i + 1], s = down[i], se = down[i + 1];
            const Block here = blk[x + 1], above = blkUp[x + 1], left = blk[x];

            // Midpoints between two different colours blend where a diagonal crosses them or
            // a corner is rounded off, and keep the pixel's own colour along straight edges.
            uint32_t right = c;
            if (c != e && (BlendTop(here) || BlendBottom(above))) right = Average<F>(c, e);
            uint32_t below = c;
            if (c != s && (BlendLeft(here) || BlendRight(left))) below = Average<F>(c, s);

            uint32_t centre = c;  // centre of the block [c e; s se]
            switch (here) {
                case kAnti:
                case kOddA:
                    centre = e;  // the line from e to s, or the three around c's corner
                    break;
                case kTie:
                    centre = Average<F>(c, e);
                    break;
                case kNone:
                    if (c != e && c != s && c != se && e != s && e != se && s != se) {
                        centre = Average<F>(Average<F>(c, e), Average<F>(s, se));
                    }
                    break;
                default:
                    break;
            }

            out0[2 * x] = static_cast<Pixel>(c);
            out0[2 * x + 1] = static_cast<Pixel>(right);
            out1[2 * x] = static_cast<Pixel>(below);
            out1[2 * x + 1] = static_cast<Pixel>(centre);
        }
    }
}

}  // namespace

void Super2xSaI(const void* src, long srcPitch, int depth, void* dst, long dstPitch, int width,
                int height) {
    if (width <= 0 || height <= 0 || width > kMaxWidth) return;
    switch (depth) {
        case 32:
            Scale<Format32>(src, srcPitch, dst, dstPitch, width, height);
            break;
        case 16:
            Scale<Format16>(src, srcPitch, dst, dstPitch, width, height);
            break;
        case 15:
            Scale<Format15>(src, srcPitch, dst, dstPitch, width, height);
            break;
        default:
            break;
    }
}

}  // namespace quil
