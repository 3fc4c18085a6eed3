#include "desktop/ui_text.h"

#include <QDialogButtonBox>
#include <QPushButton>

namespace quil {

void TranslateOkCancel(QDialogButtonBox& buttons) {
    if (!LanguageInUse()) return;
    if (QPushButton* ok = buttons.button(QDialogButtonBox::Ok)) {
        ok->setText(QString::fromStdString(GetText("quil.ok")));
    }
    if (QPushButton* cancel = buttons.button(QDialogButtonBox::Cancel)) {
        cancel->setText(QString::fromStdString(GetText("quil.cancel")));
    }
}

}  // namespace quil
