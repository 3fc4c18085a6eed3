// Sound unit state: the five console channels, the DAC write queue and the VRC6 channels.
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

// The block zeroed at power-up and stored in state files.
struct ApuState {
    uint8_t status = 0;  // last $4015 write; bit 7 = DMC interrupt flag
    std::array<PulseChannel, 2> pulse{};
    TriangleChannel triangle;
    NoiseChannel noise;
    DmcChannel dmc;
};

struct Vrc6Pulse {
    uint32_t registers = 0;  // bytes 0-2 = $9000-$9002 (or $A000-$A002)
    uint32_t phase = 0;
};

struct Vrc6Saw {
    uint32_t registers = 0;  // bytes 0-2 = $B000-$B002
    uint32_t accumulator = 0;
    uint32_t step = 0;
    float countdown = 0;
};

struct Vrc6Channels {
    std::array<Vrc6Pulse, 2> pulse{};
    Vrc6Saw saw;
};

// Gains in the order pulse 1, pulse 2, triangle, noise, DMC, VRC6; 256 = unity.
using ChannelVolumes = std::array<int16_t, 6>;

struct Apu {
    ApuState state;
    uint16_t noiseShift = 0x4000;  // starts at $4000 once and is never reset
    std::array<uint8_t, 4096> dacQueue{};
    uint32_t dacCount = 0;
    int8_t triangleLast = 0;
    Vrc6Channels vrc6;
    ChannelVolumes volumes{256, 256, 256, 256, 256, 256};
};

}  // namespace quil
