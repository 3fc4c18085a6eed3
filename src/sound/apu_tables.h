// Constant tables of the sound unit shared by the register, render and clock code.
#pragma once

#include <array>
#include <cstdint>

namespace quil {

// Length counter loads, indexed by register bits 3-7 of $4003/$4007/$400B/$400F.
inline constexpr std::array<uint8_t, 32> kLengthTable = {
    10, 254, 20, 2,  40, 4,  80, 6,  160, 8,  60, 10, 14, 12, 26, 14,
    12, 16,  24, 18, 48, 20, 96, 22, 192, 24, 72, 26, 16, 28, 32, 30};

// Number of leading +1 steps (of 32) of each pulse duty, by $4000 bits 6-7; the rest are -1.
inline constexpr std::array<uint32_t, 4> kPulseHighSteps = {28, 24, 16, 8};

inline constexpr std::array<int8_t, 32> kTriangleSequence = {
    0, 2,  4,  6,  8,  10,  12,  14,  15,  14,  12,  10,  8,  6,  4,  2,
    0, -2, -4, -6, -8, -10, -12, -14, -15, -14, -12, -10, -8, -6, -4, -2};

// Noise shift periods in CPU cycles, by $400E bits 0-3.
inline constexpr std::array<uint16_t, 16> kNoisePeriods = {
    4, 8, 16, 32, 64, 96, 128, 160, 202, 254, 380, 508, 762, 1016, 2034, 4068};

// DMC bit rates in bits per second, by $4010 bits 0-3 (the same table serves PAL).
inline constexpr std::array<uint16_t, 16> kDmcRates = {4182,  4710,  5264,  5593,  6258,  7046,
                                                       7919,  8363,  9420,  11186, 12604, 13983,
                                                       16885, 21096, 24858, 33144};

inline constexpr float kNtscClock = 1789772.8f;
inline constexpr float kPalClock = 1662607.1f;
inline constexpr float kOutputRate = 44100.0f;
// The VRC6 sawtooth divider runs in CPU cycles; one output sample is this many of them.
inline constexpr float kSawCyclesPerSample = 40.584f;

inline constexpr uint32_t kPhaseModulo = 0x200000;  // 32 steps in 5.16 fixed point

}  // namespace quil

namespace quil {

// Phase steps (of 32 per wave period) advanced per output sample, in 16.16 fixed point.
// cyclesPerStep is 16 for pulses (the timer drives a 16-step counter twice over) and 32 for the
// triangle.
inline uint32_t PhaseIncrement(uint32_t period, float cyclesPerStep, float clock) {
    const float samplesPerWave =
        static_cast<float>(period + 1) * cyclesPerStep / clock * kOutputRate;
    return static_cast<uint32_t>(32.0f / samplesPerWave * 65536.0f);
}

}  // namespace quil
