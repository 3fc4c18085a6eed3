#include "desktop/dialogs/rewind_options_dialog.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QKeySequenceEdit>
#include <QSpinBox>
#include <QVBoxLayout>

#include "desktop/ui_text.h"

namespace quil {

RewindOptionsDialog::RewindOptionsDialog(const Settings& settings, QWidget* parent)
    : QDialog(parent) {
    setWindowTitle(UiString("quil.rewind.title", "Rewind and Run-ahead"));
    auto* form = new QFormLayout;

    bufferSeconds = new QSpinBox(this);
    bufferSeconds->setRange(0, static_cast<int>(kMaxRewindSeconds));
    bufferSeconds->setSuffix(UiString("quil.rewind.seconds", " s"));
    bufferSeconds->setSpecialValueText(UiString("quil.rewind.off", "Off"));
    bufferSeconds->setValue(static_cast<int>(settings.rewindSeconds));
    form->addRow(UiString("quil.rewind.buffer", "Rewind buffer"), bufferSeconds);

    speed = new QComboBox(this);
    speed->addItem(UiString("quil.rewind.normal", "Normal speed"), 1);
    speed->addItem(UiString("quil.rewind.double", "2x"), 2);
    speed->setCurrentIndex(settings.rewindSpeed == 2 ? 1 : 0);
    form->addRow(UiString("quil.rewind.speed", "Rewind speed"), speed);

    key = new QKeySequenceEdit(this);
    key->setKeySequence(QKeySequence::fromString(QString::fromStdString(settings.rewindKey)));
    form->addRow(UiString("quil.rewind.key", "Hold to rewind"), key);

    runAhead = new QSpinBox(this);
    runAhead->setRange(0, 4);
    runAhead->setSpecialValueText(UiString("quil.rewind.off", "Off"));
    runAhead->setSuffix(UiString("quil.rewind.frames", " frames"));
    runAhead->setValue(static_cast<int>(settings.runAheadFrames));
    form->addRow(UiString("quil.rewind.runahead", "Run-ahead"), runAhead);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    TranslateOkCancel(*buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void RewindOptionsDialog::StoreInto(Settings& settings) const {
    settings.rewindSeconds = static_cast<uint32_t>(bufferSeconds->value());
    settings.rewindSpeed = static_cast<uint32_t>(speed->currentData().toInt());
    settings.runAheadFrames = static_cast<uint32_t>(runAhead->value());
    // A key with modifiers never matches a plain press; only the key itself is kept.
    const QKeySequence sequence = key->keySequence();
    if (!sequence.isEmpty()) {
        settings.rewindKey = QKeySequence(sequence[0].key()).toString().toStdString();
    }
}

}  // namespace quil
