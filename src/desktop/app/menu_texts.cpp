#include "desktop/app/menu_texts.h"

#include <QMenuBar>

#include "shell/language.h"

namespace quil {

void ApplyMenuTexts(QMenuBar& menuBar) {
    if (!LanguageInUse()) return;
    menuBar.update();
}

}  // namespace quil
