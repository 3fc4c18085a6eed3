// Menu texts in the selected language.
#pragma once

class QMenuBar;

namespace quil {

// Replaces the menu texts with the selected language's (items by command id, pop-up titles by
// position); does nothing while no language is in use. Called after the start-up dialog and
// after the settings dialog closes with OK.
void ApplyMenuTexts(QMenuBar& menuBar);

}  // namespace quil
