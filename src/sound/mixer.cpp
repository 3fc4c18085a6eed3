#include "sound/mixer.h"

#include <algorithm>

namespace quil {

int MixerSliderPosition(int16_t gain) {
    if (gain == 0) return kMixerMutedPosition;
    // Gains outside 0-512 come only from elsewhere; the slider shows the nearest end.
    return std::clamp(kMixerSliderMax - gain * 100 / 256, 0, kMixerSliderMax);
}

int16_t MixerGain(int position) {
    position = std::clamp(position, 0, kMixerSliderMax);
    // (200 - p) x 256 / 100 in integers: exact where the fraction is, so it truncates as the
    // fractional formula does.
    return static_cast<int16_t>((kMixerSliderMax - position) * 256 / 100);
}

void StoreChannelGain(ChannelVolumes& volumes, int index, int16_t gain) {
    if (index < 0 || index >= static_cast<int>(volumes.size())) return;
    __atomic_store_n(&volumes[static_cast<size_t>(index)], gain, __ATOMIC_RELAXED);
}

int16_t LoadChannelGain(const ChannelVolumes& volumes, int index) {
    if (index < 0 || index >= static_cast<int>(volumes.size())) return 0;
    return __atomic_load_n(&volumes[static_cast<size_t>(index)], __ATOMIC_RELAXED);
}

}  // namespace quil
