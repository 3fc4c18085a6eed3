// The audio mixer's model: one row per synthesised channel (its group label and its gain in
// ChannelVolumes), the slider positions 0-200 (0 = double, 100 = unity, 200 = silence) and the
// gains they stand for. Gains start at unity every time the program starts and are not stored.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "sound/apu_state.h"

namespace quil {

struct MixerChannel {
    std::string_view labelKey;  // language key of the group label
    std::string_view label;     // English group label
    int volumeIndex;            // index into ChannelVolumes
};

// The mixer's rows, in the order they are shown. A channel added to ChannelVolumes needs one
// row here and nothing else.
inline constexpr std::array<MixerChannel, 10> kMixerChannels = {{
    {"quil.audio.pulse1", "PULSE1", 0},
    {"quil.audio.pulse2", "PULSE2", 1},
    {"quil.audio.triangle", "TRIANGLE", 2},
    {"quil.audio.noise", "NOISE", 3},
    {"quil.audio.pcm", "PCM", 4},
    {"quil.audio.vrc6", "VRC6", 5},
    {"quil.audio.mmc5", "MMC5", 6},
    {"quil.audio.n163", "N163", 7},
    {"quil.audio.vrc7", "VRC7", 8},
    {"quil.audio.5b", "5B", 9},
}};

inline constexpr int kMixerSliderMax = 200;
inline constexpr int kMixerTickInterval = 25;
inline constexpr int kMixerMutedPosition = 100;  // where a muted channel's slider rests

// The slider position of a gain: 200 - trunc(gain / 256 x 100); a muted channel (gain 0) shows
// its slider at 100.
int MixerSliderPosition(int16_t gain);
// The gain of a slider position: trunc((200 - position) / 100 x 256), so 150 gives 128 and 0
// gives 512.
int16_t MixerGain(int position);

// A channel's gain as the sound unit reads it: one 16-bit store or load each, safe while the
// emulation thread renders blocks.
void StoreChannelGain(ChannelVolumes& volumes, int index, int16_t gain);
int16_t LoadChannelGain(const ChannelVolumes& volumes, int index);

}  // namespace quil
