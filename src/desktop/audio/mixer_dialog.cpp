#include "desktop/audio/mixer_dialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>

#include "desktop/ui_text.h"
#include "sound/mixer.h"

namespace quil {

MixerDialog::MixerDialog(ChannelVolumes& volumes, QWidget* parent)
    : QDialog(parent), volumes_(volumes) {
    setObjectName("audioMixer");
    setWindowTitle(UiString("quil.audio.title", "Audio Mixer"));
    auto* rows = new QHBoxLayout;
    for (const MixerChannel& channel : kMixerChannels) {
        const int index = channel.volumeIndex;
        auto* group = new QGroupBox(UiString(channel.labelKey, channel.label), this);
        auto* column = new QVBoxLayout(group);
        auto* slider = new QSlider(Qt::Vertical, group);
        slider->setRange(0, kMixerSliderMax);
        slider->setTickInterval(kMixerTickInterval);
        slider->setTickPosition(QSlider::TicksBothSides);
        slider->setPageStep(kMixerTickInterval);
        // Position 0 (double gain) at the top, as on a mixing desk; Up moves towards it.
        slider->setInvertedAppearance(true);
        slider->setInvertedControls(true);
        slider->setMinimumHeight(160);
        auto* mute = new QCheckBox(UiString("quil.audio.mute", "Mute"), group);
        const int16_t gain = LoadChannelGain(volumes_, index);
        slider->setValue(MixerSliderPosition(gain));
        slider->setEnabled(gain != 0);
        mute->setChecked(gain == 0);
        column->addWidget(slider, 1, Qt::AlignHCenter);
        column->addWidget(mute, 0, Qt::AlignHCenter);
        rows->addWidget(group);
        sliders.push_back(slider);
        muteBoxes.push_back(mute);

        connect(slider, &QSlider::valueChanged, this, [this, index, mute](int position) {
            if (!mute->isChecked()) StoreChannelGain(volumes_, index, MixerGain(position));
        });
        connect(mute, &QCheckBox::toggled, this, [this, index, slider](bool muted) {
            StoreChannelGain(volumes_, index, muted ? int16_t{0} : MixerGain(slider->value()));
            slider->setEnabled(!muted);
        });
    }
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, this);
    buttons->button(QDialogButtonBox::Cancel)->setText(UiString("quil.cancel", "Cancel"));
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(rows);
    layout->addWidget(buttons);
}

}  // namespace quil
