// The NTSC signal filter: turns rows of NES colour indices into the picture a television makes
// of the console's composite signal, with its colour fringes, crawling dots and colour bleed.
//
// The model: the console draws each pixel as 8 steps of a 12-step square wave at the colour
// subcarrier (two levels set by the colour's brightness, its phase by the hue), and each
// scanline starts a third of a subcarrier cycle later than the one before. The television
// separates luma from chroma (a notch at the subcarrier for composite, separate wires for
// s-video), demodulates chroma against the colour burst and low-pass filters it, and converts
// YUV to RGB. Every step is linear, so the filter precomputes, for each colour, row phase and
// position, the RGB that one pixel adds to each output pixel near it; a frame is then a sum of
// six table entries per output pixel. Three input pixels give seven output pixels, and the
// output adds 1.5 pixels of bleed on either side: 256 pixels become 604.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace quil {

// A filter setup (104 bytes; the 32-bit field at byte 80 is the merge-fields flag).
struct NesNtscSetup {
    double hue;            // degrees added to every hue
    double saturation;     // chroma gain, 1 = as decoded
    double contrast;       // gain of the whole picture, 1 = as decoded
    double brightness;     // added to luma, in units of full white
    double sharpness;      // luma sharpening: 0 = none, 1 = strong, negative softens
    double gamma;          // transfer curve on the signal levels, 1 = linear
    double resolution;     // luma detail: 0 = soft, 1 = sharp (s-video and RGB)
    double artifacts;      // 0..1: chroma that reaches luma (dots crawling along colour edges)
    double fringing;       // 0..1: luma detail decoded as colour (rainbow fringes)
    double bleed;          // 0..1: colour blur across neighbouring pixels
    int32_t mergeFields;   // nonzero: average two successive burst phases, so frames match
    int32_t directColour;  // nonzero: decode each pixel's colour exactly (RGB, no signal)
    uint8_t reserved[16];
};
static_assert(sizeof(NesNtscSetup) == 104);
static_assert(offsetof(NesNtscSetup, mergeFields) == 80);

extern const NesNtscSetup nes_ntsc_composite;  // full artifacts, fringing and bleed
extern const NesNtscSetup nes_ntsc_svideo;     // luma and chroma apart: bleed only
extern const NesNtscSetup nes_ntsc_rgb;        // each pixel's exact colour, no artifacts

inline constexpr int kNesNtscRowPhases = 3;
inline constexpr int kNesNtscColours = 64;
inline constexpr int kNesNtscInChunk = 3;   // input pixels per output chunk
inline constexpr int kNesNtscOutChunk = 7;  // output pixels per chunk
inline constexpr int kNesNtscTaps = 6;      // input pixels that reach one output pixel
inline constexpr std::size_t kNesNtscStateBytes = 32768;
inline constexpr int kNesNtscMaxInWidth = 1024;

// Each table entry packs signed R, G, B contributions in 10-bit fields (R at bit 20, G at 10,
// B at 0); the first tap of every entry also carries kNesNtscBias per field, so a sum of six
// entries holds each channel + kNesNtscBias in its field, never below 0 or above 1023.
inline constexpr int kNesNtscBias = 384;

struct NesNtscState {
    uint32_t kernel[kNesNtscRowPhases][kNesNtscColours][kNesNtscOutChunk][kNesNtscTaps];
    int32_t mergeFields;
    // The lowest and highest channel value any picture can make a sum reach (before the
    // bias); init keeps them within [-kNesNtscBias, 1023 - kNesNtscBias].
    int16_t sumLow, sumHigh;
};
static_assert(sizeof(NesNtscState) <= kNesNtscStateBytes);

// Output pixels for a row of inWidth input pixels (604 for 256).
constexpr int NesNtscOutWidth(int inWidth) {
    return (inWidth + kNesNtscInChunk) * kNesNtscOutChunk / kNesNtscInChunk;
}

// Fills the state for a setup; done once per setup change (a few milliseconds). Setup values
// are limited to: hue -180..180, saturation 0..2, contrast 0..2, brightness -0.5..0.5,
// sharpness -1..1, gamma 0.5..2, the others 0..1; a setup whose sums would not fit the
// table's fields has its contrast and saturation reduced until they do.
void nes_ntsc_init(NesNtscState* state, const NesNtscSetup* setup);

// Filters inHeight rows of inWidth NES colour indices (the low 6 bits of each byte; rows
// inRowBytes apart) into NesNtscOutWidth(inWidth) 32-bit 0x00RRGGBB pixels per row (rows
// outPitch bytes apart). Row y is drawn at row phase (burstPhase + y) mod 3; with merge-fields
// the burst phase is ignored and each row is the average of two successive phases. Widths
// above kNesNtscMaxInWidth and non-positive sizes draw nothing.
void nes_ntsc_blit(const NesNtscState* state, const uint8_t* input, long inRowBytes, int burstPhase,
                   int inWidth, int inHeight, uint32_t* output, long outPitch);

// The 64 colours that flat areas of each NES colour show through a state (0x00RRGGBB): the
// palette the signal simulation makes.
std::array<uint32_t, 64> NesNtscPalette(const NesNtscState& state);

}  // namespace quil
