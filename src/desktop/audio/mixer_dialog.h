// Options > Audio > Mixer: the "Audio Mixer" dialog, a vertical gain slider and a "Mute" box for
// each channel of the mixer's table. Every change reaches the sound at once; there is nothing to
// confirm, and the gains are not stored.
#pragma once

#include <QDialog>
#include <vector>

#include "sound/apu_state.h"

class QCheckBox;
class QSlider;

namespace quil {

class MixerDialog : public QDialog {
    Q_OBJECT

public:
    // volumes: the gains the sound unit reads (kept by the caller for the dialog's lifetime).
    MixerDialog(ChannelVolumes& volumes, QWidget* parent);

    // One per row of the mixer's channel table, in its order.
    std::vector<QSlider*> sliders;
    std::vector<QCheckBox*> muteBoxes;

private:
    ChannelVolumes& volumes_;
};

}  // namespace quil
