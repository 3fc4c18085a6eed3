// The "Audio Mixer" dialog: what it shows for the gains, what its controls do to them, and that
// a muted channel is silent in the sound the program actually produces.
#include "desktop/audio/mixer_dialog.h"

#include <gtest/gtest.h>

#include <QCheckBox>
#include <QGroupBox>
#include <QSlider>
#include <chrono>
#include <thread>

#include "desktop/qt_test_app.h"
#include "shell/game_session.h"
#include "sound/apu_harness.h"
#include "sound/audio_test_support.h"
#include "support/test_consoles.h"

namespace quil {
namespace {

TEST(MixerDialog, ControlsShowAndSetTheGainsAtOnce) {
    test::TestApplication();
    ChannelVolumes volumes{256, 0, 128, 512, 256, 256};
    MixerDialog mixer(volumes, nullptr);
    EXPECT_EQ(mixer.windowTitle(), "Audio Mixer");
    QStringList labels;
    for (QGroupBox* g : mixer.findChildren<QGroupBox*>()) labels << g->title();
    EXPECT_EQ(labels, (QStringList{"PULSE1", "PULSE2", "TRIANGLE", "NOISE", "PCM", "VRC6", "MMC5",
                                   "N163", "VRC7", "5B"}));
    ASSERT_EQ(mixer.sliders.size(), 10u);
    for (QSlider* s : mixer.sliders) {
        EXPECT_EQ(s->minimum(), 0);
        EXPECT_EQ(s->maximum(), 200);
        EXPECT_EQ(s->tickInterval(), 25);
    }
    const struct {
        int position;
        bool muted;
    } shown[] = {{100, false}, {100, true}, {150, false}, {0, false}, {100, false}, {100, false}};
    for (size_t i = 0; i < 6; ++i) {
        EXPECT_EQ(mixer.sliders[i]->value(), shown[i].position) << "channel " << i;
        EXPECT_EQ(mixer.muteBoxes[i]->isChecked(), shown[i].muted) << "channel " << i;
        EXPECT_EQ(mixer.sliders[i]->isEnabled(), !shown[i].muted) << "channel " << i;
        EXPECT_EQ(mixer.muteBoxes[i]->text(), "Mute");
    }

    mixer.sliders[0]->setValue(150);
    EXPECT_EQ(volumes[0], 128);
    mixer.sliders[0]->setValue(0);
    EXPECT_EQ(volumes[0], 512);
    mixer.muteBoxes[0]->click();
    EXPECT_EQ(volumes[0], 0);
    EXPECT_FALSE(mixer.sliders[0]->isEnabled());
    mixer.muteBoxes[0]->click();
    EXPECT_EQ(volumes[0], 512) << "unmuting takes the slider's gain again";
    mixer.muteBoxes[1]->click();
    EXPECT_EQ(volumes[1], 256) << "a channel muted at opening comes back at unity";
    EXPECT_EQ(volumes[5], 256) << "untouched channels keep their gains";
}

// The beep program plays a steady pulse 1 tone at full volume: muting pulse 1 in the mixer
// silences the captured sound, muting another channel leaves the tone alone.
TEST(MixerDialog, AMutedChannelIsSilentInTheCapturedSound) {
    test::TestApplication();
    test::TempFolder home;
    test::PullingDevice device;  // plays as fast as it is fed: nothing holds the game back
    GameSession session(home.path, device.Hooks());
    ASSERT_TRUE(session.StartSound());
    ASSERT_TRUE(session.OpenFile(test::TestRomPath("beep.nes")));
    MixerDialog mixer(session.console().apu.volumes, nullptr);
    const struct {
        int muted;  // channel row, or -1
        int peak;
    } cases[] = {{-1, 15 * 256}, {0, 0}, {2, 15 * 256}, {1, 15 * 256}};
    int n = 0;
    for (const auto& tc : cases) {
        SCOPED_TRACE(tc.muted);
        for (size_t i = 0; i < mixer.muteBoxes.size(); ++i) {
            mixer.muteBoxes[i]->setChecked(static_cast<int>(i) == tc.muted);
        }
        const auto file = home.path / ("take" + std::to_string(n++) + ".wav");
        ASSERT_TRUE(session.BeginSoundCapture(file));
        // A third of a second of sound, waited for at most five seconds.
        const uintmax_t wanted = 44 + 2 * 44100 / 3;
        for (int i = 0; i < 500; ++i) {
            std::error_code ec;
            if (std::filesystem::file_size(file, ec) >= wanted) break;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        session.EndSoundCapture();
        const std::vector<uint8_t> wav = test::ReadBytes(file);
        ASSERT_GE(wav.size(), wanted);
        // The first block may have been rendered just before the mute box changed.
        std::vector<int16_t> samples;
        for (size_t at = 44 + 2 * 1470; at + 1 < wav.size(); at += 2) {
            samples.push_back(static_cast<int16_t>(test::Le16(wav, at)));
        }
        EXPECT_EQ(test::PeakLevel(samples), tc.peak);
    }
    session.CloseGame();
    session.StopSound();
}

}  // namespace
}  // namespace quil
