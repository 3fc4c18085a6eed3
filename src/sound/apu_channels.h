// The console's channel records, also used by expansion chips built alike (the MMC5 pulses).
#pragma once

#include <array>
#include <cstdint>

namespace quil {

struct PulseChannel {
    uint32_t registers = 0;  // byte 0..3 = $4000..$4003 (or $4004..$4007)
    int32_t length = 0;
    uint32_t period = 0;
    uint32_t phase = 0;  // 5.16 fixed point, modulo $200000
    uint32_t volume = 0;
    uint32_t envelopeDivider = 0;
    uint32_t envelopeStart = 0;
    uint32_t sweepDivider = 0;
};

struct TriangleChannel {
    uint32_t registers = 0;  // byte 0 = $4008, 1 = $400A, 2 = $400B
    int32_t length = 0;
    int32_t linear = 0;
    uint32_t counting = 0;
    int32_t holdOff = 0;
    uint32_t phase = 0;
};

struct NoiseChannel {
    uint32_t registers = 0;  // byte 0 = $400C, 1 = $400E, 2 = $400F
    int32_t length = 0;
    uint32_t negative = 0;
    float countdown = 0;
    uint32_t volume = 0;
    uint32_t envelopeDivider = 0;
};

struct DmcChannel {
    std::array<uint8_t, 4> registers{};  // $4010..$4013
    uint32_t reserved0 = 0, reserved1 = 0;
    uint32_t address = 0;
    uint32_t bitMask = 0;
    int32_t remaining = 0;
    int32_t dac = 0;
    uint32_t reserved2 = 0, reserved3 = 0;
    float fraction = 0;
};

}  // namespace quil
