// Sound unit state: the five console channels, the DAC write queue, the VRC6 channels and the
// other expansion chips.
#pragma once

#include <array>
#include <cstdint>

#include "sound/apu_channels.h"
#include "sound/expansion_state.h"

namespace quil {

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

// Gains in the order pulse 1, pulse 2, triangle, noise, DMC, VRC6, MMC5, Namco 163, VRC7,
// Sunsoft 5B; 256 = unity.
using ChannelVolumes = std::array<int16_t, 10>;

struct Apu {
    ApuState state;
    uint16_t noiseShift = 0x4000;  // starts at $4000 once and is never reset
    std::array<uint8_t, 4096> dacQueue{};
    uint32_t dacCount = 0;
    int8_t triangleLast = 0;
    Vrc6Channels vrc6;
    Mmc5Sound mmc5;
    N163Sound n163;
    Vrc7Sound vrc7;
    Sunsoft5bSound sunsoft5b;
    ChannelVolumes volumes{256, 256, 256, 256, 256, 256, 256, 256, 256, 256};
};

}  // namespace quil
