// Measuring recorded sound: level, pitch and the strength of single frequencies of a stretch
// of 16-bit samples at 44100 Hz.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <numbers>
#include <vector>

namespace quil::test {

struct Tone {
    std::vector<int16_t> samples;

    int Peak() const {
        int peak = 0;
        for (int16_t s : samples) peak = std::max(peak, std::abs(int{s}));
        return peak;
    }
    int Min() const { return *std::min_element(samples.begin(), samples.end()); }
    int Max() const { return *std::max_element(samples.begin(), samples.end()); }
    double Mean() const {
        double sum = 0;
        for (int16_t s : samples) sum += s;
        return sum / samples.size();
    }
    // Root mean square around the mean (what a listener hears of a one-sided wave).
    double Rms() const {
        const double mean = Mean();
        double sum = 0;
        for (int16_t s : samples) sum += (s - mean) * (s - mean);
        return std::sqrt(sum / samples.size());
    }
    // Cycles per second, from upward crossings of the midpoint between lowest and highest level.
    double Frequency() const {
        const double mid = (Min() + Max()) / 2.0;
        int first = -1, last = -1, crossings = 0;
        for (size_t i = 1; i < samples.size(); ++i) {
            if (samples[i - 1] < mid && samples[i] >= mid) {
                if (first < 0) first = static_cast<int>(i);
                last = static_cast<int>(i);
                ++crossings;
            }
        }
        if (crossings < 2) return 0;
        return (crossings - 1) * 44100.0 / (last - first);
    }
    // Amplitude of the component at hz (Goertzel over the whole stretch, Hann-windowed); a sine
    // of amplitude A gives about A / 2.
    double Magnitude(double hz) const {
        const size_t n = samples.size();
        const double w = 2 * std::numbers::pi * hz / 44100.0;
        const double coefficient = 2 * std::cos(w);
        double s1 = 0, s2 = 0;
        for (size_t i = 0; i < n; ++i) {
            const double window = 0.5 - 0.5 * std::cos(2 * std::numbers::pi * i / (n - 1));
            const double s0 = samples[i] * window + coefficient * s1 - s2;
            s2 = s1;
            s1 = s0;
        }
        const double power = s1 * s1 + s2 * s2 - coefficient * s1 * s2;
        return 2 * std::sqrt(std::max(power, 0.0)) / n;
    }
};

// Level of b against a in decibels (by RMS).
inline double Decibels(const Tone& a, const Tone& b) {
    return 20 * std::log10(b.Rms() / a.Rms());
}

}  // namespace quil::test
