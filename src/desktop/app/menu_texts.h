// Menu texts in the selected language.
#pragma once

#include <QString>

class QMenuBar;

namespace quil {

// Replaces the menu texts with the selected language's (items by command id, pop-up titles by
// position); does nothing while no language is in use. Called after the start-up dialog and
// after the settings dialog closes with OK. A translated text replaces the whole item text:
// with a tab, the part after it is shown as the item's key; without one no key is shown. The
// items' keys work the same whatever the texts say.
void ApplyMenuTexts(QMenuBar& menuBar);

// The text to give an item so that it shows exactly the key part the text brings (none
// without a tab) when the item has keyboard shortcuts.
QString MenuItemText(const QString& text, bool hasShortcut);

}  // namespace quil
