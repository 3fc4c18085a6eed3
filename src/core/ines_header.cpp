#include "core/ines_header.h"

namespace quil {

namespace {

// A NES 2.0 ROM size: units x the 12-bit count, or, with the high nibble $F, the exponent
// form 2^E x (2M + 1) from the low byte EEEEEEMM.
uint64_t Nes2RomSize(uint8_t low, uint8_t highNibble, uint64_t unit) {
    if (highNibble == 0x0F) {
        const uint32_t exponent = low >> 2;
        const uint64_t multiplier = (low & 3u) * 2 + 1;
        // Anything past 2^40 is far beyond any image we accept; keep the product from overflowing.
        if (exponent > 40) return UINT64_MAX;
        return (uint64_t{1} << exponent) * multiplier;
    }
    return ((uint64_t{highNibble} << 8) | low) * unit;
}

// Byte 10 and 11 nibbles: 0 = none, otherwise 64 << n bytes.
uint32_t ShiftSize(uint32_t nibble) {
    return nibble ? 64u << nibble : 0;
}

InesHeader DecodeNes2(const uint8_t* h) {
    InesHeader out;
    out.nes2 = true;
    out.byte6Flags = h[6] & 0x0F;
    out.mapper = (h[6] >> 4) | (h[7] & 0xF0) | ((h[8] & 0x0Fu) << 8);
    out.submapper = h[8] >> 4;
    out.prgSize = Nes2RomSize(h[4], h[9] & 0x0F, 0x4000);
    out.chrSize = Nes2RomSize(h[5], h[9] >> 4, 0x2000);
    out.prgRamSize = ShiftSize(h[10] & 0x0F);
    out.prgNvramSize = ShiftSize(h[10] >> 4);
    out.chrRamSize = ShiftSize(h[11] & 0x0F) + ShiftSize(h[11] >> 4);
    out.timing = h[12] & 3;
    return out;
}

InesHeader DecodeInes1(const uint8_t* h) {
    InesHeader out;
    out.byte6Flags = h[6] & 0x0F;
    // Bits 1-3 of byte 7 set mark a header whose upper bytes hold something else (a ripper's
    // signature, or a newer header format): only byte 6's nibble is trusted then.
    out.mapper = (h[7] & 0x0E) ? (h[6] >> 4) : ((h[7] & 0xF0) | (h[6] >> 4));
    out.prgSize = uint64_t{h[4]} * 0x4000;
    out.chrSize = uint64_t{h[5]} * 0x2000;
    return out;
}

}  // namespace

InesHeader DecodeInesHeader(const uint8_t h[kInesHeaderSize], uint64_t fileSize) {
    if ((h[7] & 0x0C) == 0x08) {
        const InesHeader nes2 = DecodeNes2(h);
        if (nes2.prgSize != UINT64_MAX && nes2.chrSize != UINT64_MAX &&
            nes2.minimumFileSize() <= fileSize) {
            return nes2;
        }
    }
    return DecodeInes1(h);
}

}  // namespace quil
