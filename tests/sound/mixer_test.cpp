// The mixer's slider positions and the gains they stand for.
#include "sound/mixer.h"

#include <gtest/gtest.h>

namespace quil {
namespace {

TEST(Mixer, PositionsAndGainsConvertBothWays) {
    const struct {
        int position;
        int16_t gain;
    } sliderToGain[] = {
        {0, 512}, {25, 448}, {50, 384}, {100, 256}, {133, 171}, {150, 128}, {175, 64}, {200, 0},
    };
    for (const auto& tc : sliderToGain) {
        EXPECT_EQ(MixerGain(tc.position), tc.gain) << "position " << tc.position;
    }
    const struct {
        int16_t gain;
        int position;
    } gainToSlider[] = {
        {512, 0}, {256, 100}, {128, 150}, {171, 134}, {1, 200}, {0, 100},  // muted: slider at 100
    };
    for (const auto& tc : gainToSlider) {
        EXPECT_EQ(MixerSliderPosition(tc.gain), tc.position) << "gain " << tc.gain;
    }
}

TEST(Mixer, EveryRowNamesItsOwnChannel) {
    ChannelVolumes volumes;
    volumes.fill(256);
    for (const MixerChannel& row : kMixerChannels) {
        StoreChannelGain(volumes, row.volumeIndex, 0);
        EXPECT_EQ(LoadChannelGain(volumes, row.volumeIndex), 0) << row.label;
    }
    EXPECT_EQ(volumes, ChannelVolumes{}) << "each row reaches a different gain";
    EXPECT_EQ(kMixerChannels[4].label, "PCM");
}

}  // namespace
}  // namespace quil
