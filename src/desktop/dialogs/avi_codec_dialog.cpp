#include "desktop/dialogs/avi_codec_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QSlider>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/ui_text.h"

namespace quil {

AviCodecDialog::AviCodecDialog(const AviCompression& start, QWidget* parent)
    : QDialog(parent), encoders_(AviEncoders()) {
    setWindowTitle(UiString("quil.avi.title", "Video Compression"));
    auto* layout = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    codecs_ = new QComboBox(this);
    int current = 0;
    for (size_t i = 0; i < encoders_.size(); ++i) {
        codecs_->addItem(QString::fromStdString(encoders_[i].longName),
                         QString::fromStdString(encoders_[i].name));
        if (encoders_[i].name == start.codec) current = static_cast<int>(i);
    }
    form->addRow(UiString("quil.avi.compressor", "Compressor:"), codecs_);
    auto* qualityRow = new QHBoxLayout;
    quality_ = new QSlider(Qt::Horizontal, this);
    quality_->setRange(0, 100);
    quality_->setValue(std::clamp(start.quality, 0, 100));
    qualityValue_ = new QLabel(this);
    qualityValue_->setMinimumWidth(fontMetrics().horizontalAdvance(QStringLiteral("100")));
    qualityRow->addWidget(quality_, 1);
    qualityRow->addWidget(qualityValue_);
    form->addRow(UiString("quil.avi.quality", "Compression quality:"), qualityRow);
    layout->addLayout(form);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    TranslateOkCancel(*buttons);
    layout->addWidget(buttons);
    buttons->button(QDialogButtonBox::Ok)->setEnabled(!encoders_.empty());

    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(quality_, &QSlider::valueChanged, this,
            [this](int v) { qualityValue_->setText(QString::number(v)); });
    connect(codecs_, &QComboBox::currentIndexChanged, this, [this] { CodecChanged(); });
    codecs_->setCurrentIndex(current);
    qualityValue_->setText(QString::number(quality_->value()));
    CodecChanged();
    setMinimumWidth(420);
}

void AviCodecDialog::CodecChanged() {
    const int i = codecs_->currentIndex();
    // Lossless encoders have no quality to set.
    const bool has = i >= 0 && static_cast<size_t>(i) < encoders_.size() && encoders_[i].hasQuality;
    quality_->setEnabled(has);
    qualityValue_->setEnabled(has);
}

AviCompression AviCodecDialog::choice() const {
    AviCompression c;
    if (codecs_->currentIndex() >= 0) c.codec = codecs_->currentData().toString().toStdString();
    c.quality = quality_->value();
    return c;
}

std::optional<AviCompression> ChooseAviCompression(QWidget* parent, const AviCompression& start) {
    AviCodecDialog dialog(start, parent);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.choice();
}

}  // namespace quil
