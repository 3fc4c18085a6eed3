#include "desktop/cheats/cheat_messages.h"

#include <QMessageBox>

namespace quil {

void ShowCheatError(QWidget* parent, const QString& caption, const QString& text) {
    QMessageBox::critical(parent, caption, text);
}

bool AskCheatQuestion(QWidget* parent, const QString& caption, const QString& text) {
    return QMessageBox::question(parent, caption, text, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

}  // namespace quil
