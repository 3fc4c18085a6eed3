// The video compression dialog of an AVI capture: the encoders this FFmpeg build offers for
// AVI files, by their long names, and a quality setting for those that have one.
#pragma once

#include <QDialog>
#include <optional>
#include <vector>

#include "video/avi_capture.h"

class QComboBox;
class QSlider;
class QLabel;

namespace quil {

class AviCodecDialog : public QDialog {
public:
    // Starts at the choice given (the last one the user made).
    explicit AviCodecDialog(const AviCompression& start, QWidget* parent = nullptr);

    AviCompression choice() const;
    QComboBox* codecBox() const { return codecs_; }
    QSlider* qualitySlider() const { return quality_; }

private:
    void CodecChanged();

    std::vector<AviEncoder> encoders_;
    QComboBox* codecs_ = nullptr;
    QSlider* quality_ = nullptr;
    QLabel* qualityValue_ = nullptr;
};

// Runs the dialog; none when it was cancelled.
std::optional<AviCompression> ChooseAviCompression(QWidget* parent, const AviCompression& start);

}  // namespace quil
