// Options > Rewind and Run-ahead...: the rewind buffer's length, the rewind speed and key, and
// the frames run ahead (OK and Cancel).
#pragma once

#include <QDialog>

#include "shell/settings.h"

class QComboBox;
class QKeySequenceEdit;
class QSpinBox;

namespace quil {

class RewindOptionsDialog : public QDialog {
    Q_OBJECT

public:
    RewindOptionsDialog(const Settings& settings, QWidget* parent);

    // The dialog's values written into settings (the other settings are kept).
    void StoreInto(Settings& settings) const;

    QSpinBox* bufferSeconds = nullptr;  // "Rewind buffer", 0 = off
    QComboBox* speed = nullptr;
    QKeySequenceEdit* key = nullptr;
    QSpinBox* runAhead = nullptr;
};

}  // namespace quil
