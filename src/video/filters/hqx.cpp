#include "video/filters/hqx.h"

#include <algorithm>
#include <array>
#include <cstdlib>

namespace quil {

namespace {

constexpr int kMaxWidth = 1024;  // the scratch rows live on the stack

// ---- Colour similarity -------------------------------------------------------------------

// BT.601 luma and colour differences, 8 bits each, packed as Y << 16 | U << 8 | V.
inline uint32_t ToYuv(uint32_t rgb) {
    const int r = static_cast<int>((rgb >> 16) & 0xFF);
    const int g = static_cast<int>((rgb >> 8) & 0xFF);
    const int b = static_cast<int>(rgb & 0xFF);
    const int y = (77 * r + 150 * g + 29 * b) >> 8;
    const int u = ((-43 * r - 85 * g + 128 * b) >> 8) + 128;
    const int v = ((128 * r - 107 * g - 21 * b) >> 8) + 128;
    return static_cast<uint32_t>(y << 16 | u << 8 | v);
}

inline uint8_t Similar(uint32_t a, uint32_t b) {
    if (a == b) return 1;
    const int dy = std::abs(static_cast<int>(a >> 16) - static_cast<int>(b >> 16));
    const int du = std::abs(static_cast<int>((a >> 8) & 0xFF) - static_cast<int>((b >> 8) & 0xFF));
    const int dv = std::abs(static_cast<int>(a & 0xFF) - static_cast<int>(b & 0xFF));
    return dy <= 48 && du <= 7 && dv <= 6;
}

// ---- Corner cuts and their coverage of the output sub-pixels ---------------------------

enum Cut : uint8_t { kNone, kRegular, kSoft, kShallowH, kShallowV, kCutCount };
enum Corner { kTL, kTR, kBL, kBR };

// Neighbour bits: similar to the centre pixel.
enum : uint8_t {
    kNW = 1 << 0,
    kN = 1 << 1,
    kNE = 1 << 2,
    kW = 1 << 3,
    kE = 1 << 4,
    kSW = 1 << 5,
    kS = 1 << 6,
    kSE = 1 << 7,
};

// The cut-off region of a corner, given for the top-left corner in pixel coordinates
// [-0.5, 0.5]^2 as the side of the line P1-P2 that holds the corner point (-0.5, -0.5).
struct CutLine {
    double x1, y1, x2, y2;
};
constexpr std::array<CutLine, kCutCount> kCutLines = {{
    {0, 0, 0, 0},                // none
    {-0.5, 0.0, 0.0, -0.5},      // regular: through the middles of both sides (45 degrees)
    {-0.5, -0.25, -0.25, -0.5},  // soft: a small rounding where three colours meet
    {-0.5, 0.0, 0.5, -0.5},      // shallow: the edge runs on along the top side
    {0.0, -0.5, -0.5, 0.5},      // steep: the edge runs on along the left side
}};

// Area of the square [x0, x1] x [y0, y1] on the corner's side of the line, by clipping the
// square's polygon with the half-plane.
double ClippedArea(const CutLine& l, double x0, double y0, double x1, double y1) {
    auto side = [&](double x, double y) {
        return (l.x2 - l.x1) * (y - l.y1) - (l.y2 - l.y1) * (x - l.x1);
    };
    const double cornerSide = side(-0.5, -0.5);
    auto inside = [&](double x, double y) { return side(x, y) * cornerSide >= 0; };
    const double px[4] = {x0, x1, x1, x0};
    const double py[4] = {y0, y0, y1, y1};
    double ox[8], oy[8];
    int n = 0;
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const bool a = inside(px[i], py[i]);
        const bool b = inside(px[j], py[j]);
        if (a) ox[n] = px[i], oy[n++] = py[i];
        if (a != b) {
            const double sa = side(px[i], py[i]), sb = side(px[j], py[j]);
            const double t = sa / (sa - sb);
            ox[n] = px[i] + t * (px[j] - px[i]);
            oy[n++] = py[i] + t * (py[j] - py[i]);
        }
    }
    double area = 0;
    for (int i = 0; i < n; ++i) {
        const int j = (i + 1) % n;
        area += ox[i] * oy[j] - ox[j] * oy[i];
    }
    return area < 0 ? -area / 2 : area / 2;
}

// The output sub-pixels that a corner's cut-off region covers, with the part (of 256) covered:
// cuts[scale - 2][corner][cut].
struct CoveredSubPixels {
    uint8_t count;
    uint8_t row[16], column[16];
    uint16_t weight[16];
};
struct CoverageTables {
    CoveredSubPixels cuts[3][4][kCutCount];
};

CoverageTables BuildCoverage() {
    CoverageTables t{};
    for (int scale = 2; scale <= 4; ++scale) {
        const double sub = 1.0 / scale;
        for (int corner = 0; corner < 4; ++corner) {
            // Mirror the sub-pixel into the top-left corner's frame.
            const bool flipX = corner == kTR || corner == kBR;
            const bool flipY = corner == kBL || corner == kBR;
            for (int cut = kRegular; cut < kCutCount; ++cut) {
                for (int sy = 0; sy < scale; ++sy) {
                    for (int sx = 0; sx < scale; ++sx) {
                        const int mx = flipX ? scale - 1 - sx : sx;
                        const int my = flipY ? scale - 1 - sy : sy;
                        const double x0 = -0.5 + mx * sub, y0 = -0.5 + my * sub;
                        const double a = ClippedArea(kCutLines[cut], x0, y0, x0 + sub, y0 + sub);
                        const auto w = static_cast<uint16_t>(a / (sub * sub) * 256.0 + 0.5);
                        if (w == 0) continue;
                        CoveredSubPixels& list = t.cuts[scale - 2][corner][cut];
                        list.row[list.count] = static_cast<uint8_t>(sy);
                        list.column[list.count] = static_cast<uint8_t>(sx);
                        list.weight[list.count++] = w;
                    }
                }
            }
        }
    }
    return t;
}

const CoverageTables& Coverage() {
    static const CoverageTables tables = BuildCoverage();
    return tables;
}

// The neighbours of each corner: V beside it in the row, H above or below, D diagonal, the
// five others, and the row and column neighbours on the far side of the centre.
struct CornerShape {
    uint8_t v, h, d, opposite;
    uint8_t oppositeV;  // the row neighbour on the other side (for the run along H)
    uint8_t oppositeH;  // the column neighbour on the other side (for the run along V)
    Corner alongH;      // the corner at the far end of the H side
    Corner alongV;      // the corner at the far end of the V side
};
constexpr std::array<CornerShape, 4> kCorners = {{
    {kW, kN, kNW, kE | kS | kNE | kSW | kSE, kE, kS, kTR, kBL},
    {kE, kN, kNE, kW | kS | kNW | kSW | kSE, kW, kS, kTL, kBR},
    {kW, kS, kSW, kE | kN | kNW | kNE | kSE, kE, kN, kBR, kTL},
    {kE, kS, kSE, kW | kN | kNW | kNE | kSW, kW, kN, kBL, kTR},
}};

// The similarity of pairs among the neighbours that the corner rules look at.
struct PairSims {
    uint8_t vh[4];    // V with H, per corner
    uint8_t hRun[4];  // H with the next pixel along its row, away from the corner
    uint8_t vRun[4];  // V with the next pixel along its column, away from the corner
};

constexpr int PopCount(uint8_t v) {
    int n = 0;
    for (; v; v &= v - 1) ++n;
    return n;
}

// The cut of a corner from the similarity bits alone, given whether V and H are alike.
constexpr Cut BaseCut(uint8_t mask, int k, bool vhAlike) {
    const CornerShape& s = kCorners[k];
    if (mask & (s.v | s.h)) return kNone;
    const bool diagonal = mask & s.d;
    if (vhAlike) {
        // An edge crosses this corner, unless the centre and its diagonal neighbour are the
        // thin line here (few of the other neighbours are like the centre).
        return !diagonal || PopCount(mask & s.opposite) >= 4 ? kRegular : kNone;
    }
    return diagonal ? kNone : kSoft;  // three colours meet: round the corner a little
}

// baseCuts[mask][corner][V alike H].
struct BaseCuts {
    Cut cut[256][4][2];
    constexpr BaseCuts() : cut{} {
        for (int m = 0; m < 256; ++m) {
            for (int k = 0; k < 4; ++k) {
                cut[m][k][0] = BaseCut(static_cast<uint8_t>(m), k, false);
                cut[m][k][1] = BaseCut(static_cast<uint8_t>(m), k, true);
            }
        }
    }
};
constexpr BaseCuts kBaseCuts;

// Decides the cut of each corner from the similarity bits and the pair similarities.
void DecideCuts(uint8_t mask, const PairSims& p, Cut cuts[4]) {
    const auto& base = kBaseCuts.cut[mask];
    bool regular = false;
    for (int k = 0; k < 4; ++k) {
        cuts[k] = base[k][p.vh[k]];
        regular |= cuts[k] == kRegular;
    }
    if (!regular) return;
    // A lone pixel (no neighbour alike above, below or beside it) would lose half its area
    // to four full cuts; keep it a solid dot with its corners rounded a little.
    if (!(mask & (kN | kS | kW | kE)) && cuts[0] == kRegular && cuts[1] == kRegular &&
        cuts[2] == kRegular && cuts[3] == kRegular) {
        cuts[0] = cuts[1] = cuts[2] = cuts[3] = kSoft;
        return;
    }
    // A regular cut becomes a long one where the edge runs on along one side and the corner
    // at the far end of that side is left whole.
    for (int k = 0; k < 4; ++k) {
        if (cuts[k] != kRegular) continue;
        const CornerShape& s = kCorners[k];
        const bool runH = p.hRun[k] && (mask & s.oppositeV);
        const bool runV = p.vRun[k] && (mask & s.oppositeH);
        if (runH && !runV && cuts[s.alongH] == kNone) {
            cuts[k] = kShallowH;
        } else if (runV && !runH && cuts[s.alongV] == kNone) {
            cuts[k] = kShallowV;
        }
    }
}

inline uint32_t Average(uint32_t a, uint32_t b) {
    return (a & b) + (((a ^ b) & 0xFEFEFE) >> 1);
}

// a * (256 - w) / 256 + b * w / 256, rounded, with red and blue apart from green so that no
// channel carries into another.
inline uint32_t Blend(uint32_t a, uint32_t b, uint32_t w) {
    const uint32_t rb = (a & 0xFF00FF) * (256 - w) + (b & 0xFF00FF) * w + 0x800080;
    const uint32_t g = (a & 0x00FF00) * (256 - w) + (b & 0x00FF00) * w + 0x8000;
    return ((rb >> 8) & 0xFF00FF) | ((g >> 8) & 0x00FF00);
}

// ---- The row walk --------------------------------------------------------------------------

// Similarity rows, indexed by x + 1 for x in [-1, width]: with the right neighbour (hs), the
// pixel below (vs), below right (dr) and below left (dl). Borders repeat the edge pixels.
struct SimRows {
    std::array<uint8_t, kMaxWidth + 2> hs[3];
    std::array<uint8_t, kMaxWidth + 2> vs[2], dr[2], dl[2];
};

// A row of YUV values indexed by x + 2 for x in [-2, width + 1].
using YuvRow = std::array<uint32_t, kMaxWidth + 4>;

void ConvertRow(const uint32_t* row, int width, YuvRow& out) {
    // Pictures come in runs of equal pixels: convert only where the colour changes.
    uint32_t last = row[0] & 0xFFFFFF, yuv = ToYuv(last);
    for (int x = 0; x < width; ++x) {
        const uint32_t rgb = row[x] & 0xFFFFFF;
        if (rgb != last) last = rgb, yuv = ToYuv(rgb);
        out[x + 2] = yuv;
    }
    out[0] = out[1] = out[2];
    out[width + 2] = out[width + 3] = out[width + 1];
}

void RowSims(const YuvRow& a, int width, std::array<uint8_t, kMaxWidth + 2>& hs) {
    for (int x = -1; x <= width; ++x) hs[x + 1] = Similar(a[x + 2], a[x + 3]);
}

void PairRowSims(const YuvRow& a, const YuvRow& b, int width,
                 std::array<uint8_t, kMaxWidth + 2>& vs, std::array<uint8_t, kMaxWidth + 2>& dr,
                 std::array<uint8_t, kMaxWidth + 2>& dl) {
    for (int x = -1; x <= width; ++x) {
        const uint32_t p = a[x + 2];
        vs[x + 1] = Similar(p, b[x + 2]);
        dr[x + 1] = Similar(p, b[x + 3]);
        dl[x + 1] = Similar(p, b[x + 1]);
    }
}

template <int kScale>
void Scale(const uint32_t* src, long srcPitch, uint32_t* dst, long dstPitch, int width,
           int height) {
    const auto& cover = Coverage().cuts[kScale - 2];
    const auto* srcBytes = reinterpret_cast<const uint8_t*>(src);
    auto* dstBytes = reinterpret_cast<uint8_t*>(dst);
    auto srcRow = [&](int y) {
        y = std::clamp(y, 0, height - 1);
        return reinterpret_cast<const uint32_t*>(srcBytes + static_cast<long>(y) * srcPitch);
    };

    YuvRow yuv[3];
    SimRows sims;
    // Ring slots: YUV and hs rows by (y + 3) % 3, pair rows by (y + 2) % 2 (pair y: y with y+1).
    auto yuvSlot = [](int y) { return (y + 3) % 3; };
    auto pairSlot = [](int y) { return (y + 2) % 2; };
    ConvertRow(srcRow(-1), width, yuv[yuvSlot(-1)]);
    ConvertRow(srcRow(0), width, yuv[yuvSlot(0)]);
    RowSims(yuv[yuvSlot(-1)], width, sims.hs[yuvSlot(-1)]);
    RowSims(yuv[yuvSlot(0)], width, sims.hs[yuvSlot(0)]);
    PairRowSims(yuv[yuvSlot(-1)], yuv[yuvSlot(0)], width, sims.vs[pairSlot(-1)],
                sims.dr[pairSlot(-1)], sims.dl[pairSlot(-1)]);

    for (int y = 0; y < height; ++y) {
        ConvertRow(srcRow(y + 1), width, yuv[yuvSlot(y + 1)]);
        RowSims(yuv[yuvSlot(y + 1)], width, sims.hs[yuvSlot(y + 1)]);
        PairRowSims(yuv[yuvSlot(y)], yuv[yuvSlot(y + 1)], width, sims.vs[pairSlot(y)],
                    sims.dr[pairSlot(y)], sims.dl[pairSlot(y)]);

        const auto& hsUp = sims.hs[yuvSlot(y - 1)];
        const auto& hs = sims.hs[yuvSlot(y)];
        const auto& hsDown = sims.hs[yuvSlot(y + 1)];
        const auto& vsUp = sims.vs[pairSlot(y - 1)];
        const auto& vs = sims.vs[pairSlot(y)];
        const auto& drUp = sims.dr[pairSlot(y - 1)];
        const auto& dr = sims.dr[pairSlot(y)];
        const auto& dlUp = sims.dl[pairSlot(y - 1)];
        const auto& dl = sims.dl[pairSlot(y)];

        const uint32_t* up = srcRow(y - 1);
        const uint32_t* mid = srcRow(y);
        const uint32_t* down = srcRow(y + 1);
        uint32_t* out[kScale];
        for (int r = 0; r < kScale; ++r) {
            out[r] = reinterpret_cast<uint32_t*>(dstBytes +
                                                 (static_cast<long>(y) * kScale + r) * dstPitch);
        }

        for (int x = 0; x < width; ++x) {
            const int i = x + 1;  // index into the similarity rows
            const uint8_t mask = static_cast<uint8_t>(
                drUp[i - 1] << 0 | vsUp[i] << 1 | dlUp[i + 1] << 2 | hs[i - 1] << 3 | hs[i] << 4 |
                dl[i] << 5 | vs[i] << 6 | dr[i] << 7);
            const uint32_t c = mid[x];
            Cut cuts[4] = {kNone, kNone, kNone, kNone};
            if (mask != 0xFF) {
                PairSims p;
                p.vh[kTL] = dlUp[i];
                p.vh[kTR] = drUp[i];
                p.vh[kBL] = dr[i - 1];
                p.vh[kBR] = dl[i + 1];
                p.hRun[kTL] = hsUp[i];
                p.hRun[kTR] = hsUp[i - 1];
                p.hRun[kBL] = hsDown[i];
                p.hRun[kBR] = hsDown[i - 1];
                p.vRun[kTL] = vs[i - 1];
                p.vRun[kTR] = vs[i + 1];
                p.vRun[kBL] = vsUp[i - 1];
                p.vRun[kBR] = vsUp[i + 1];
                DecideCuts(mask, p, cuts);
            }
            const int ox = x * kScale;
            if ((cuts[0] | cuts[1] | cuts[2] | cuts[3]) == kNone) {
                for (int r = 0; r < kScale; ++r) {
                    for (int q = 0; q < kScale; ++q) out[r][ox + q] = c;
                }
                continue;
            }

            // Blend each cut-off region's colour, the average of the two neighbours across the
            // edge, into the sub-pixels it covers.
            const int xl = std::max(x - 1, 0), xr = std::min(x + 1, width - 1);
            const uint32_t n = up[x], s = down[x], w = mid[xl], e = mid[xr];
            const uint32_t outer[4] = {Average(w, n), Average(e, n), Average(w, s), Average(e, s)};
            uint32_t block[kScale][kScale];
            for (int r = 0; r < kScale; ++r) {
                for (int q = 0; q < kScale; ++q) block[r][q] = c;
            }
            for (int k = 0; k < 4; ++k) {
                if (cuts[k] == kNone) continue;
                const uint32_t o = outer[k];
                const auto& list = cover[k][cuts[k]];
                for (int j = 0; j < list.count; ++j) {
                    uint32_t& p = block[list.row[j]][list.column[j]];
                    p = Blend(p, o, list.weight[j]);
                }
            }
            for (int r = 0; r < kScale; ++r) {
                for (int q = 0; q < kScale; ++q) out[r][ox + q] = block[r][q];
            }
        }
    }
}

}  // namespace

void hqxInit() {}
void hqxFree() {}

void HqxScale(int scale, const uint32_t* src, long srcPitch, uint32_t* dst, long dstPitch,
              int width, int height) {
    if (width <= 0 || height <= 0 || width > kMaxWidth) return;
    switch (scale) {
        case 2:
            Scale<2>(src, srcPitch, dst, dstPitch, width, height);
            break;
        case 3:
            Scale<3>(src, srcPitch, dst, dstPitch, width, height);
            break;
        case 4:
            Scale<4>(src, srcPitch, dst, dstPitch, width, height);
            break;
        default:
            break;
    }
}

void hq2x_32(const uint32_t* src, uint32_t* dst, int width, int height) {
    HqxScale(2, src, width * 4L, dst, width * 8L, width, height);
}
void hq3x_32(const uint32_t* src, uint32_t* dst, int width, int height) {
    HqxScale(3, src, width * 4L, dst, width * 12L, width, height);
}
void hq4x_32(const uint32_t* src, uint32_t* dst, int width, int height) {
    HqxScale(4, src, width * 4L, dst, width * 16L, width, height);
}

}  // namespace quil
