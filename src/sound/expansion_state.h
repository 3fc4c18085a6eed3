// State of the expansion sound chips that cartridges (and NSF files) add to the console's own
// channels: MMC5, Namco 163, VRC7 and Sunsoft 5B. Each is rendered only while present.
#pragma once

#include <array>
#include <cstdint>

#include "sound/apu_channels.h"

namespace quil {

// Expansion chips as bits, in the order of the NSF header's expansion byte.
enum ExpansionChip : uint8_t {
    kExpansionVrc6 = 0x01,
    kExpansionVrc7 = 0x02,
    kExpansionFds = 0x04,  // not synthesised
    kExpansionMmc5 = 0x08,
    kExpansionN163 = 0x10,
    kExpansion5b = 0x20,
};

// MMC5: two pulse channels like the console's (no sweep) and an 8-bit PCM level.
struct Mmc5Sound {
    std::array<PulseChannel, 2> pulse{};
    uint8_t status = 0;   // last $5015 write: bits 0-1 enable the pulses
    uint8_t pcmMode = 0;  // $5010
    uint8_t pcm = 0x80;   // $5011 level; $80 is the centre
    // Levels written since the last block: a program that streams samples through $5011
    // writes many per block, and they are spread over the block as they came.
    std::array<uint8_t, 1024> pcmQueue{};
    uint32_t pcmCount = 0;
};

// Namco 163: 128 bytes of sound RAM holding the channel registers ($40-$7F) and the
// wavetables; the phases live in that RAM too, their fractions here.
struct N163Sound {
    std::array<uint8_t, 128> ram{};
    uint8_t address = 0;   // bit 7 = auto-increment
    uint8_t disabled = 0;  // the board's sound-disable bit
    std::array<uint8_t, 8> phaseFraction{};
};

// Envelope stages of a VRC7 operator.
enum Vrc7Stage : uint8_t { kVrc7Attack, kVrc7Decay, kVrc7Sustain, kVrc7Release, kVrc7Off };

// One operator of a VRC7 channel.
struct Vrc7Operator {
    uint32_t phase = 0;      // one wave cycle = 2^32
    int32_t envelope = 127;  // attenuation in 0.375 dB steps, 127 = silent
    uint8_t stage = kVrc7Off;
    uint32_t egCounter = 0;  // 16.16 envelope ticks
};

struct Vrc7Channel {
    std::array<Vrc7Operator, 2> op{};   // modulator, carrier
    std::array<int32_t, 2> feedback{};  // the modulator's last two outputs
    uint8_t keyOn = 0;
};

// VRC7: a six-channel OPLL-family FM synthesiser, registers $00-$35 through $9010/$9030.
struct Vrc7Sound {
    std::array<uint8_t, 0x40> regs{};
    uint8_t address = 0;
    std::array<Vrc7Channel, 6> channel{};
    uint32_t lfoAm = 0;  // tremolo and vibrato phases, one cycle = 2^32
    uint32_t lfoPm = 0;
};

// Sunsoft 5B: three squares with a logarithmic volume, one noise and one envelope generator
// (a YM2149F), registers through $C000/$E000.
struct Sunsoft5bSound {
    std::array<uint8_t, 16> regs{};
    uint8_t address = 0;
    std::array<uint32_t, 3> tonePhase{};  // one square cycle = 2^32
    uint32_t noiseShift = 1;              // 17-bit
    uint32_t noisePhase = 0;              // 16.16 noise steps
    uint32_t envelopePhase = 0;           // 16.16 envelope steps
    uint8_t envelopeStep = 0;             // 0-31
    uint8_t envelopeAttack = 0;
    uint8_t envelopeHolding = 0;
};

}  // namespace quil
