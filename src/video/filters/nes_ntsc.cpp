#include "video/filters/nes_ntsc.h"

#include <algorithm>
#include <cassert>
#include <cmath>
#include <vector>

namespace quil {

const NesNtscSetup nes_ntsc_composite = {
    0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 0.0, 1.0, 1.0, 1.0, 0, 0, {},
};
const NesNtscSetup nes_ntsc_svideo = {
    0.0, 1.0, 1.0, 0.0, 0.2, 1.0, 0.6, 0.0, 0.0, 0.0, 0, 0, {},
};
const NesNtscSetup nes_ntsc_rgb = {
    0.0, 1.0, 1.0, 0.0, 0.0, 1.0, 1.0, 0.0, 0.0, 0.0, 0, 1, {},
};

namespace {

constexpr double kPi = 3.14159265358979323846;

// The simulation runs on a fine grid of 7 steps per wave step, so that output pixels (24/7 wave
// steps apart) fall on grid points: a pixel is 8 wave steps = 56 grid steps, a subcarrier
// cycle 12 wave steps = 84, a chunk of 3 pixels 168 = 7 output pixels of 24.
constexpr int kFine = 7;
constexpr int kPixel = 8 * kFine;
constexpr int kCycle = 12 * kFine;
constexpr int kOutStep = 24;
constexpr int kRowShift = 4 * kFine;  // each row starts a third of a cycle later
// Output pixel j sits at grid position kOutStep * j + kFirstOut (pixel 0 starts at 0); this
// centres 604 outputs on 256 inputs.
constexpr int kFirstOut = -68;
// The longest kernel reaches this far (a 36-step Hann window less its zero end taps), so one
// output pixel sees at most six input pixels.
constexpr int kReach = 125;

// Levels of the console's video output in volts for the four brightness rows, as measured on
// hardware, made relative to black (0.518 V) and white (1.962 V).
constexpr double kLowVolts[4] = {0.350, 0.518, 0.962, 1.550};
constexpr double kHighVolts[4] = {1.094, 1.506, 1.962, 1.962};
double Relative(double volts) {
    return (volts - 0.518) / (1.962 - 0.518);
}

// The colour's wave: 12 levels over a subcarrier cycle. Hues 1-12 are square waves high for six
// steps starting at step `hue`; hue 0 is the high level, 13 the low one, 14-15 black.
struct ColourWave {
    double level[12];
    double mean;
};

ColourWave MakeWave(int colour, double gamma) {
    const int row = (colour >> 4) & 3, hue = colour & 15;
    auto curve = [&](double v) { return v < 0 ? -std::pow(-v, gamma) : std::pow(v, gamma); };
    const double low = curve(Relative(kLowVolts[row])), high = curve(Relative(kHighVolts[row]));
    ColourWave w{};
    for (int q = 0; q < 12; ++q) {
        double v;
        if (hue == 0) {
            v = high;
        } else if (hue == 13) {
            v = low;
        } else if (hue >= 14) {
            v = 0;
        } else {
            v = ((q - hue + 12) % 12) < 6 ? high : low;
        }
        w.level[q] = v;
        w.mean += v / 12;
    }
    return w;
}

inline int WaveStep(int gridPos) {
    return ((gridPos % kCycle) + kCycle) % kCycle / kFine;
}

// A symmetric filter kernel on the fine grid: taps[d + half] for offsets -half..half.
struct Kernel {
    std::vector<double> taps;
    int half = 0;
    double At(int d) const { return d < -half || d > half ? 0.0 : taps[d + half]; }
};

Kernel Normalised(Kernel k) {
    double sum = 0;
    for (double t : k.taps) sum += t;
    for (double& t : k.taps) t /= sum;
    return k;
}

// Raised-cosine window spanning `steps` wave steps; it rejects every whole number of cycles
// from two per window up, so 24 and 36 steps remove the subcarrier and its harmonics.
Kernel Hann(double steps) {
    const int n = std::max(2, 2 * static_cast<int>(std::lround(steps * kFine / 2)));
    Kernel k;
    k.half = n / 2;
    k.taps.resize(n + 1);
    for (int d = -k.half; d <= k.half; ++d) k.taps[d + k.half] = 1 + std::cos(2 * kPi * d / n);
    return Normalised(k);
}

// Average over exactly one subcarrier cycle: zero response at the subcarrier and all its
// harmonics (the luma notch of a composite decoder).
Kernel CycleAverage() {
    Kernel k;
    k.half = kCycle / 2;
    k.taps.assign(kCycle + 1, 1.0);
    k.taps.front() = k.taps.back() = 0.5;
    return Normalised(k);
}

Kernel Convolve(const Kernel& a, const Kernel& b) {
    Kernel k;
    k.half = a.half + b.half;
    k.taps.assign(2 * k.half + 1, 0.0);
    for (int i = -a.half; i <= a.half; ++i) {
        for (int j = -b.half; j <= b.half; ++j) k.taps[i + j + k.half] += a.At(i) * b.At(j);
    }
    return k;
}

Kernel Mix(const Kernel& a, double wa, const Kernel& b, double wb) {
    Kernel k;
    k.half = std::max(a.half, b.half);
    k.taps.resize(2 * k.half + 1);
    for (int d = -k.half; d <= k.half; ++d) k.taps[d + k.half] = wa * a.At(d) + wb * b.At(d);
    return k;
}

Kernel Scaled(const Kernel& k, double factor) {
    return Mix(k, factor, k, 0.0);
}

// The largest offset with a nonzero tap.
[[maybe_unused]] int Reach(const Kernel& k) {
    int d = k.half;
    while (d > 0 && k.At(d) == 0 && k.At(-d) == 0) --d;
    return d;
}

// Unsharp masking against a one-cycle blur; keeps the response at zero frequency.
Kernel Sharpen(const Kernel& h, double amount) {
    return Mix(h, 1 + amount, Convolve(h, Hann(12)), -amount);
}

struct Rgb {
    double r = 0, g = 0, b = 0;
};

// Everything the decoder does for one setup.
struct Decoder {
    Kernel luma;        // luma from each pixel's mean level
    Kernel lumaChroma;  // luma from the chroma part of the wave (artifacts)
    Kernel chroma;      // low-pass after demodulation, or the colour blur in direct mode
    double carrierU[kCycle], carrierV[kCycle];  // 2 cos and 2 sin against the burst
    double fringing, saturation, contrast;
    bool direct;

    Rgb ToRgb(double y, double u, double v) const {
        u *= saturation;
        v *= saturation;
        const double k = contrast * 255;
        return {k * (y + 1.140 * v), k * (y - 0.395 * u - 0.581 * v), k * (y + 2.032 * u)};
    }

    // A flat area's demodulated chroma: the wave's variation against the carriers over one
    // cycle.
    void FlatChroma(const ColourWave& w, double& u, double& v) const {
        u = v = 0;
        for (int a = 0; a < kCycle; ++a) {
            const double c = w.level[a / kFine] - w.mean;
            u += c * carrierU[a] / kCycle;
            v += c * carrierV[a] / kCycle;
        }
    }

    // The exact colour of a flat area.
    Rgb Flat(const ColourWave& w) const {
        double u, v;
        FlatChroma(w, u, v);
        return ToRgb(w.mean, u, v);
    }
};

Decoder MakeDecoder(const NesNtscSetup& s) {
    Decoder dec;
    dec.direct = s.directColour != 0;
    dec.fringing = dec.direct ? 0.0 : s.fringing;
    dec.saturation = s.saturation;
    dec.contrast = s.contrast;
    const double artifacts = s.artifacts, bleed = s.bleed;
    const double resolution = s.resolution, sharpness = s.sharpness;

    const Kernel separate = Hann(16 - 10 * resolution);  // luma over its own wire
    const Kernel notch = CycleAverage();
    const double a = dec.direct ? 0.0 : artifacts;
    dec.luma = Sharpen(Mix(separate, 1 - a, notch, a), sharpness);
    dec.lumaChroma = Sharpen(Scaled(notch, a), sharpness);
    const Kernel chroma = Mix(Hann(24), 1 - bleed, Hann(36), bleed);
    dec.chroma = dec.direct ? Mix(Sharpen(separate, sharpness), 1 - bleed, chroma, bleed) : chroma;
    assert(Reach(dec.luma) <= kReach && Reach(dec.lumaChroma) <= kReach &&
           Reach(dec.chroma) <= kReach);

    // Demodulation axes: hue 8 is the colour burst, which the television shows as 180 degrees
    // (the -U axis); the setup's hue turns all colours further.
    const ColourWave burst = MakeWave(0x18, 1.0);
    double re = 0, im = 0;
    for (int a2 = 0; a2 < kCycle; ++a2) {
        re += burst.level[a2 / kFine] * std::cos(2 * kPi * a2 / kCycle);
        im += burst.level[a2 / kFine] * std::sin(2 * kPi * a2 / kCycle);
    }
    const double axis = std::atan2(im, re) - kPi - s.hue * kPi / 180;
    for (int a2 = 0; a2 < kCycle; ++a2) {
        const double angle = 2 * kPi * a2 / kCycle - axis;
        dec.carrierU[a2] = 2 * std::cos(angle);
        dec.carrierV[a2] = 2 * std::sin(angle);
    }
    return dec;
}

// The first input pixel that reaches output pixel t of chunk 0.
constexpr int FirstTap(int t) {
    const int lo = kOutStep * t + kFirstOut - kReach - (kPixel - 1);
    return lo >= 0 ? (lo + kPixel - 1) / kPixel : -((-lo) / kPixel);  // ceil(lo / kPixel)
}
constexpr std::array<int, kNesNtscOutChunk> kFirstTap = {
    FirstTap(0), FirstTap(1), FirstTap(2), FirstTap(3), FirstTap(4), FirstTap(5), FirstTap(6),
};
constexpr int kPadLeft = 8;
constexpr int kPadRight = 12;
static_assert(FirstTap(0) >= -kPadLeft);

// What one pixel of a colour adds to output pixel t when it is tap n of that output.
Rgb Contribution(const Decoder& dec, const ColourWave& w, int rowPhase, int t, int n) {
    const int pixel = kFirstTap[t] + n;
    const int out = kOutStep * t + kFirstOut;
    double flatU = 0, flatV = 0;
    if (dec.direct) dec.FlatChroma(w, flatU, flatV);
    double y = 0, u = 0, v = 0;
    for (int j = 0; j < kPixel; ++j) {
        const int f = pixel * kPixel + j;
        const int d = out - f;
        const int grid = f + kRowShift * rowPhase;
        const double c = w.level[WaveStep(grid)] - w.mean;
        y += w.mean * dec.luma.At(d) + c * dec.lumaChroma.At(d);
        const double k = dec.chroma.At(d);
        if (k == 0) continue;
        if (dec.direct) {
            // Each pixel's exact colour, blurred as much as the setup asks.
            u += flatU * k;
            v += flatV * k;
        } else {
            // The television demodulates what reaches its chroma path: the wave's colour
            // part, plus the luma when the two share one wire.
            const int a = ((grid % kCycle) + kCycle) % kCycle;
            const double sig = c + dec.fringing * w.mean;
            u += sig * dec.carrierU[a] * k;
            v += sig * dec.carrierV[a] * k;
        }
    }
    return dec.ToRgb(y, u, v);
}

// The setup within the ranges the filter supports.
NesNtscSetup Supported(const NesNtscSetup& in) {
    auto fix = [](double v, double lo, double hi, double fallback) {
        return std::isfinite(v) ? std::clamp(v, lo, hi) : fallback;
    };
    NesNtscSetup s = in;
    s.hue = fix(in.hue, -180, 180, 0);
    s.saturation = fix(in.saturation, 0, 2, 1);
    s.contrast = fix(in.contrast, 0, 2, 1);
    s.brightness = fix(in.brightness, -0.5, 0.5, 0);
    s.sharpness = fix(in.sharpness, -1, 1, 0);
    s.gamma = fix(in.gamma, 0.5, 2, 1);
    s.resolution = fix(in.resolution, 0, 1, 0);
    s.artifacts = fix(in.artifacts, 0, 1, 0);
    s.fringing = fix(in.fringing, 0, 1, 0);
    s.bleed = fix(in.bleed, 0, 1, 0);
    return s;
}

// Fills the table for a setup and records the lowest and highest channel value a sum of six
// entries can reach (whatever the picture), before the bias.
void BuildTable(const NesNtscSetup& setup, NesNtscState* state) {
    const Decoder dec = MakeDecoder(setup);
    const int brightness = static_cast<int>(std::lround(setup.brightness * 255));
    const bool merge = setup.mergeFields != 0;
    state->mergeFields = merge ? 1 : 0;

    constexpr int kSlots = kNesNtscRowPhases * kNesNtscOutChunk * kNesNtscTaps;
    std::vector<Rgb> taps(kSlots);
    auto slot = [](int r, int t, int n) { return (r * kNesNtscOutChunk + t) * kNesNtscTaps + n; };
    std::vector<std::array<int, 3>> lowest(kSlots, {1 << 30, 1 << 30, 1 << 30});
    std::vector<std::array<int, 3>> highest(kSlots, {-(1 << 30), -(1 << 30), -(1 << 30)});

    for (int c = 0; c < kNesNtscColours; ++c) {
        const ColourWave wave = MakeWave(c, setup.gamma);
        const Rgb flat = dec.Flat(wave);
        for (int r = 0; r < kNesNtscRowPhases; ++r) {
            for (int t = 0; t < kNesNtscOutChunk; ++t) {
                for (int n = 0; n < kNesNtscTaps; ++n) {
                    taps[slot(r, t, n)] = Contribution(dec, wave, r, t, n);
                }
            }
        }
        const int target[3] = {static_cast<int>(std::lround(flat.r)),
                               static_cast<int>(std::lround(flat.g)),
                               static_cast<int>(std::lround(flat.b))};
        for (int r = 0; r < kNesNtscRowPhases; ++r) {
            const int r2 = (r + 1) % kNesNtscRowPhases;
            for (int t = 0; t < kNesNtscOutChunk; ++t) {
                int q[kNesNtscTaps][3];
                double value[kNesNtscTaps][3];
                for (int n = 0; n < kNesNtscTaps; ++n) {
                    Rgb v = taps[slot(r, t, n)];
                    if (merge) {
                        // The average of this row phase and the next: what two successive
                        // frames show together.
                        const Rgb& v2 = taps[slot(r2, t, n)];
                        v = {(v.r + v2.r) / 2, (v.g + v2.g) / 2, (v.b + v2.b) / 2};
                    }
                    value[n][0] = v.r, value[n][1] = v.g, value[n][2] = v.b;
                }
                // Round each tap, then put the rounding error of the sum on the largest tap so
                // that a flat area shows exactly its colour in every phase and position.
                for (int ch = 0; ch < 3; ++ch) {
                    int sum = 0, largest = 0;
                    for (int n = 0; n < kNesNtscTaps; ++n) {
                        q[n][ch] = static_cast<int>(std::lround(value[n][ch]));
                        sum += q[n][ch];
                        if (std::abs(value[n][ch]) > std::abs(value[largest][ch])) largest = n;
                    }
                    q[largest][ch] += target[ch] - sum;
                    q[0][ch] += brightness;
                    for (int n = 0; n < kNesNtscTaps; ++n) {
                        auto& lo = lowest[slot(r, t, n)][ch];
                        auto& hi = highest[slot(r, t, n)][ch];
                        lo = std::min(lo, q[n][ch]);
                        hi = std::max(hi, q[n][ch]);
                    }
                    q[0][ch] += kNesNtscBias;
                }
                for (int n = 0; n < kNesNtscTaps; ++n) {
                    const int64_t packed = static_cast<int64_t>(q[n][0]) * (1 << 20) +
                                           static_cast<int64_t>(q[n][1]) * (1 << 10) + q[n][2];
                    state->kernel[r][c][t][n] = static_cast<uint32_t>(packed);
                }
            }
        }
    }

    int low = 0, high = 0;
    for (int r = 0; r < kNesNtscRowPhases; ++r) {
        for (int t = 0; t < kNesNtscOutChunk; ++t) {
            for (int ch = 0; ch < 3; ++ch) {
                int lo = 0, hi = 0;
                for (int n = 0; n < kNesNtscTaps; ++n) {
                    lo += lowest[slot(r, t, n)][ch];
                    hi += highest[slot(r, t, n)][ch];
                }
                low = std::min(low, lo);
                high = std::max(high, hi);
            }
        }
    }
    state->sumLow = static_cast<int16_t>(std::max(low, -32768));
    state->sumHigh = static_cast<int16_t>(std::min(high, 32767));
}

bool SumsFit(const NesNtscState& state) {
    return state.sumLow >= -kNesNtscBias && state.sumHigh <= 1023 - kNesNtscBias;
}

}  // namespace

void nes_ntsc_init(NesNtscState* state, const NesNtscSetup* setup) {
    NesNtscSetup s = Supported(*setup);
    // Strong setups (much contrast, saturation or sharpening) can reach sums beyond what the
    // 10-bit fields hold; tone them down until every sum fits, rather than let colours wrap.
    for (int attempt = 0; attempt < 40; ++attempt) {
        BuildTable(s, state);
        if (SumsFit(*state)) return;
        s.contrast *= 0.9;
        s.saturation *= 0.9;
    }
}

namespace {

// Channel value from a sum's 10-bit field: the field less the bias, clamped to 0-255.
struct ClampTable {
    uint8_t v[1024];
    constexpr ClampTable() : v{} {
        for (int i = 0; i < 1024; ++i) {
            const int c = i - kNesNtscBias;
            v[i] = static_cast<uint8_t>(c < 0 ? 0 : c > 255 ? 255 : c);
        }
    }
};
constexpr ClampTable kClamp;

inline uint32_t Unpack(uint32_t sum) {
    return static_cast<uint32_t>(kClamp.v[(sum >> 20) & 1023]) << 16 |
           static_cast<uint32_t>(kClamp.v[(sum >> 10) & 1023]) << 8 | kClamp.v[sum & 1023];
}

constexpr int kEntriesPerColour = kNesNtscOutChunk * kNesNtscTaps;

// Output pixel t of a chunk: the six taps starting at the chunk's first pixel + kFirstTap[t],
// with `offsets` holding each pixel's colour * kEntriesPerColour.
template <int t>
inline uint32_t Tap6(const uint32_t* table, const uint16_t* offsets) {
    const uint16_t* o = offsets + kFirstTap[t];
    constexpr int k = t * kNesNtscTaps;
    return table[o[0] + k] + table[o[1] + k + 1] + table[o[2] + k + 2] + table[o[3] + k + 3] +
           table[o[4] + k + 4] + table[o[5] + k + 5];
}

}  // namespace

std::array<uint32_t, 64> NesNtscPalette(const NesNtscState& state) {
    std::array<uint32_t, 64> palette{};
    for (int c = 0; c < kNesNtscColours; ++c) {
        uint32_t sum = 0;
        for (int n = 0; n < kNesNtscTaps; ++n) sum += state.kernel[0][c][0][n];
        palette[c] = Unpack(sum);
    }
    return palette;
}

void nes_ntsc_blit(const NesNtscState* state, const uint8_t* input, long inRowBytes, int burstPhase,
                   int inWidth, int inHeight, uint32_t* output, long outPitch) {
    if (inWidth <= 0 || inHeight <= 0 || inWidth > kNesNtscMaxInWidth) return;
    const int outWidth = NesNtscOutWidth(inWidth);
    const int fullChunks = outWidth / kNesNtscOutChunk;
    const int phase0 = state->mergeFields ? 0 : ((burstPhase % 3) + 3) % 3;

    // One row of table offsets (colour * entries per colour), with black ($0F) around it for
    // the bleed at the picture's edges.
    uint16_t offsets[kPadLeft + kNesNtscMaxInWidth + kPadRight];
    std::fill(std::begin(offsets), std::end(offsets), uint16_t{0x0F * kEntriesPerColour});
    auto* outBytes = reinterpret_cast<uint8_t*>(output);

    for (int y = 0; y < inHeight; ++y) {
        const uint8_t* in = input + static_cast<long>(y) * inRowBytes;
        for (int x = 0; x < inWidth; ++x) {
            offsets[kPadLeft + x] = static_cast<uint16_t>((in[x] & 0x3F) * kEntriesPerColour);
        }
        const uint32_t* table = &state->kernel[(phase0 + y) % kNesNtscRowPhases][0][0][0];
        auto* out = reinterpret_cast<uint32_t*>(outBytes + static_cast<long>(y) * outPitch);

        const uint16_t* px = offsets + kPadLeft;
        for (int m = 0; m < fullChunks; ++m, px += kNesNtscInChunk, out += kNesNtscOutChunk) {
            out[0] = Unpack(Tap6<0>(table, px));
            out[1] = Unpack(Tap6<1>(table, px));
            out[2] = Unpack(Tap6<2>(table, px));
            out[3] = Unpack(Tap6<3>(table, px));
            out[4] = Unpack(Tap6<4>(table, px));
            out[5] = Unpack(Tap6<5>(table, px));
            out[6] = Unpack(Tap6<6>(table, px));
        }
        // The last, partial chunk.
        const uint32_t tail[kNesNtscOutChunk] = {
            Unpack(Tap6<0>(table, px)), Unpack(Tap6<1>(table, px)), Unpack(Tap6<2>(table, px)),
            Unpack(Tap6<3>(table, px)), Unpack(Tap6<4>(table, px)), Unpack(Tap6<5>(table, px)),
            Unpack(Tap6<6>(table, px)),
        };
        for (int t = 0; t < outWidth - fullChunks * kNesNtscOutChunk; ++t) out[t] = tail[t];
    }
}

}  // namespace quil
