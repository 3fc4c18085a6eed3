#include "ppu/line_conversion.h"

#include <cstring>

#if defined(__x86_64__)
#include <immintrin.h>
#define QUIL_HAVE_AVX2_PATH 1
#endif

namespace quil {

namespace {

constexpr uint8_t kMaskGreyscale = 0x01;
constexpr uint8_t kMaskFullEmphasis = 0xE0;

// Portable forms: one table look-up per pixel, four pixels per step.
template <typename Pixel>
void LookUp(const Pixel* table, const uint8_t* line, uint8_t* out) {
    for (int x = 0; x < 256; x += 4) {
        const Pixel a = table[line[x] & 31];
        const Pixel b = table[line[x + 1] & 31];
        const Pixel c = table[line[x + 2] & 31];
        const Pixel d = table[line[x + 3] & 31];
        std::memcpy(out, &a, sizeof a);
        std::memcpy(out + sizeof a, &b, sizeof b);
        std::memcpy(out + 2 * sizeof a, &c, sizeof c);
        std::memcpy(out + 3 * sizeof a, &d, sizeof d);
        out += 4 * sizeof a;
    }
}

void LookUpBytes(const uint8_t* table, uint8_t* line) {
    for (int x = 0; x < 256; x += 4) {
        line[x] = table[line[x] & 31];
        line[x + 1] = table[line[x + 1] & 31];
        line[x + 2] = table[line[x + 2] & 31];
        line[x + 3] = table[line[x + 3] & 31];
    }
}

// Four pixels make three little-endian words of blue, green, red bytes.
void Convert24(const uint32_t* table, const uint8_t* line, uint8_t* out) {
    for (int x = 0; x < 256; x += 4, out += 12) {
        const uint32_t p0 = table[line[x] & 31];
        const uint32_t p1 = table[line[x + 1] & 31];
        const uint32_t p2 = table[line[x + 2] & 31];
        const uint32_t p3 = table[line[x + 3] & 31];
        const uint32_t w0 = p0 | p1 << 24;
        const uint32_t w1 = p1 >> 8 | p2 << 16;
        const uint32_t w2 = p2 >> 16 | p3 << 8;
        std::memcpy(out, &w0, 4);
        std::memcpy(out + 4, &w1, 4);
        std::memcpy(out + 8, &w2, 4);
    }
}

void SplitPlanes(const uint32_t* table, uint8_t* planes) {
    for (int i = 0; i < 32; ++i) {
        planes[i] = static_cast<uint8_t>(table[i]);
        planes[32 + i] = static_cast<uint8_t>(table[i] >> 8);
        planes[64 + i] = static_cast<uint8_t>(table[i] >> 16);
    }
}

#ifdef QUIL_HAVE_AVX2_PATH

bool portableOnly = false;

bool HasAvx2() {
    static const bool has = __builtin_cpu_supports("avx2");
    return has && !portableOnly;
}

// A 32-entry byte table look-up of 32 indices (0-31): the low and high halves of the table
// are looked up separately; pshufb gives 0 where an index byte has bit 7 set, so biasing the
// index by +112 (for the low half) or -16 (for the high half) selects exactly one of them.
struct ByteTable {
    __m256i low;
    __m256i high;
};

__attribute__((target("avx2"))) inline ByteTable LoadByteTable(const uint8_t* table) {
    return {
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table))),
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table + 16)))};
}

__attribute__((target("avx2"))) inline __m256i LookUp32(const ByteTable& t, __m256i lowIndex,
                                                        __m256i highIndex) {
    return _mm256_or_si256(_mm256_shuffle_epi8(t.low, lowIndex),
                           _mm256_shuffle_epi8(t.high, highIndex));
}

__attribute__((target("avx2"))) void Convert32Avx2(const uint8_t* planes, const uint8_t* line,
                                                   uint8_t* out) {
    const ByteTable blue = LoadByteTable(planes);
    const ByteTable green = LoadByteTable(planes + 32);
    const ByteTable red = LoadByteTable(planes + 64);
    const __m256i indexMask = _mm256_set1_epi8(31);
    const __m256i lowBias = _mm256_set1_epi8(112);
    const __m256i highBias = _mm256_set1_epi8(16);
    const __m256i zero = _mm256_setzero_si256();
    for (int x = 0; x < 256; x += 32) {
        const __m256i index = _mm256_and_si256(
            _mm256_loadu_si256(reinterpret_cast<const __m256i*>(line + x)), indexMask);
        const __m256i lowIndex = _mm256_add_epi8(index, lowBias);
        const __m256i highIndex = _mm256_sub_epi8(index, highBias);
        const __m256i b = LookUp32(blue, lowIndex, highIndex);
        const __m256i g = LookUp32(green, lowIndex, highIndex);
        const __m256i r = LookUp32(red, lowIndex, highIndex);
        // Interleave to B G R 0 per pixel; unpacks work within 128-bit lanes, so the four
        // results hold pixels (0-3, 16-19), (4-7, 20-23), (8-11, 24-27), (12-15, 28-31).
        const __m256i bgLow = _mm256_unpacklo_epi8(b, g);
        const __m256i bgHigh = _mm256_unpackhi_epi8(b, g);
        const __m256i r0Low = _mm256_unpacklo_epi8(r, zero);
        const __m256i r0High = _mm256_unpackhi_epi8(r, zero);
        const __m256i p0 = _mm256_unpacklo_epi16(bgLow, r0Low);
        const __m256i p1 = _mm256_unpackhi_epi16(bgLow, r0Low);
        const __m256i p2 = _mm256_unpacklo_epi16(bgHigh, r0High);
        const __m256i p3 = _mm256_unpackhi_epi16(bgHigh, r0High);
        __m256i* o = reinterpret_cast<__m256i*>(out + x * 4);
        _mm256_storeu_si256(o, _mm256_permute2x128_si256(p0, p1, 0x20));
        _mm256_storeu_si256(o + 1, _mm256_permute2x128_si256(p2, p3, 0x20));
        _mm256_storeu_si256(o + 2, _mm256_permute2x128_si256(p0, p1, 0x31));
        _mm256_storeu_si256(o + 3, _mm256_permute2x128_si256(p2, p3, 0x31));
    }
}

__attribute__((target("avx2"))) void LookUpBytesAvx2(const uint8_t* table, uint8_t* line) {
    const ByteTable t = LoadByteTable(table);
    const __m256i indexMask = _mm256_set1_epi8(31);
    const __m256i lowBias = _mm256_set1_epi8(112);
    const __m256i highBias = _mm256_set1_epi8(16);
    for (int x = 0; x < 256; x += 32) {
        __m256i* p = reinterpret_cast<__m256i*>(line + x);
        const __m256i index = _mm256_and_si256(_mm256_loadu_si256(p), indexMask);
        _mm256_storeu_si256(
            p, LookUp32(t, _mm256_add_epi8(index, lowBias), _mm256_sub_epi8(index, highBias)));
    }
}

#endif  // QUIL_HAVE_AVX2_PATH

void Convert32(const uint32_t* table, const uint8_t* planes, const uint8_t* line, uint8_t* out) {
#ifdef QUIL_HAVE_AVX2_PATH
    if (HasAvx2()) {
        Convert32Avx2(planes, line, out);
        return;
    }
#endif
    (void)planes;
    LookUp(table, line, out);
}

}  // namespace

void UsePortableConversion(bool portable) {
#ifdef QUIL_HAVE_AVX2_PATH
    portableOnly = portable;
#else
    (void)portable;
#endif
}

void ConvertLine(const Ppu& p, const uint8_t* line, uint8_t* hostRow, int depth) {
    const uint8_t mask = p.state.mask;
    switch (depth) {
        case 15:
            LookUp(p.hostColour15.data(), line, hostRow);
            break;
        case 16:
            if (mask & kMaskGreyscale) {
                uint16_t grey[32];
                for (int i = 0; i < 32; ++i) {
                    const uint32_t pixel = p.hostColour16[i];
                    const uint32_t g =
                        ((pixel >> 11) + ((pixel >> 5 & 63) >> 1) + (pixel & 31)) / 3;
                    grey[i] = static_cast<uint16_t>(g * 0x841);
                }
                LookUp(grey, line, hostRow);
            } else {
                LookUp(p.hostColour16.data(), line, hostRow);
            }
            break;
        case 24:
            Convert24(p.hostColour32.data(), line, hostRow);
            break;
        case 32:
            if ((mask & kMaskGreyscale) || (mask & kMaskFullEmphasis) == kMaskFullEmphasis) {
                uint32_t table[32];
                for (int i = 0; i < 32; ++i) {
                    const uint32_t pixel = p.hostColour32[i];
                    if (mask & kMaskGreyscale) {
                        const uint32_t g =
                            ((pixel >> 16 & 255) + (pixel >> 8 & 255) + (pixel & 255)) / 3;
                        table[i] = g * 0x10101;
                    } else {
                        table[i] = pixel - ((pixel >> 2) & 0x3F3F3F);
                    }
                }
                uint8_t planes[96];
                SplitPlanes(table, planes);
                Convert32(table, planes, line, hostRow);
            } else {
                Convert32(p.hostColour32.data(), p.hostPlanes32.data(), line, hostRow);
            }
            break;
        default:
            break;
    }
}

void ConvertLineToColourIndices(const Ppu& p, uint8_t* line) {
#ifdef QUIL_HAVE_AVX2_PATH
    if (HasAvx2()) {
        LookUpBytesAvx2(p.state.paletteRam.data(), line);
        return;
    }
#endif
    LookUpBytes(p.state.paletteRam.data(), line);
}

}  // namespace quil
