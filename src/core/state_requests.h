// Serving the state requests of the emulation thread's request word: quick save and restore in
// the current slot ($01, $02), and Save As... / Restore from... through file dialogs ($04, $08).
//
// Runs on the emulation thread between frames, or on the user-interface thread while the
// emulation is paused; nothing else touches the console meanwhile.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "core/console.h"

namespace quil {

// The state file dialogs: an open dialog for Restore from... (the file must exist) and a save
// dialog for Save As... (asking before overwriting), both starting in the user's documents
// folder, with the read-only box hidden.
inline constexpr const char* kStateFilterName = "Quil save state (*.qst)";
inline constexpr const char* kStateRestorePatterns = "*.qst;*.qs0;*.qs1;*.qs2;*.qs3;*.qs4";
inline constexpr const char* kStateSavePatterns = "*.qst";

// What the desktop plugs in; every entry is optional.
struct StateRequestHost {
    // ShowMessage: the quick-slot results (status field 0 in a window, the picture in full
    // screen).
    std::function<void(const std::string& text)> showMessage;
    // Status field 0 for the dialog results; the desktop drops them in full screen.
    std::function<void(const std::string& text)> setStatusText;
    // Relabels the slot menu with file times after a quick save (RefreshSlotMenu(1)).
    std::function<void()> refreshSlotMenu;
    // The file dialogs: the chosen path, or empty when cancelled. The desktop clears the pause
    // request before it opens one.
    std::function<std::string()> chooseStateToRestore;
    std::function<std::string()> chooseStateToSave;
    // After a state file has been written (quick save or Save As...), with its path: the
    // desktop keeps a thumbnail of the frame beside it.
    std::function<void(const std::string& path)> stateWritten;
};

// Carries out the $01, $02, $04 and $08 bits (in that order); nothing without a loaded
// cartridge. The caller clears the bits of the request word.
void ServeStateRequest(Console& c, uint32_t bits, const StateRequestHost& host);

}  // namespace quil
