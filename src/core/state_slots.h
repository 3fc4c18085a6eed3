// Quick-save slots: which file a slot names and the labels of the slot menu.
//
// The quick-slot file name is the cartridge's stateFileName ("Game.qst" for the Default slot);
// choosing Slot n replaces its last character by the digit n ("Game.qs3"). The files live in the
// save folder (c.saveFolder), beside the battery files.
#pragma once

#include <array>
#include <optional>
#include <string>

#include "core/console.h"

namespace quil {

// Default, then Slot 0 to Slot 9.
inline constexpr int kStateSlotCount = 11;

// The last character of the file name for slot index 0-10: 't' for Default, '0'-'9' for slots.
char SlotCharacter(int index);
// The slot index (0-10) of a last character, or -1 for any other character.
int SlotIndex(char character);
// The slot the cartridge's file name selects now (0 = Default); -1 without a loaded cartridge.
int SelectedStateSlot(const Console& c);
// stateFileName with its last character replaced.
std::string SlotFileName(const std::string& stateFileName, char character);

// Chooses a slot ('t' or '0'-'9') for the loaded cartridge and returns the message for
// ShowMessage ("Save state slot: %c", '~' for Default). Nothing happens and nothing is returned
// while no cartridge is loaded or for another character. The desktop moves the menu check mark.
std::optional<std::string> SelectStateSlot(Console& c, char character);

// The save folder of quick-slot states, created when missing; empty when none is set.
std::string StateFolder(const Console& c);
// The path of the quick-slot file the cartridge's file name selects now; empty when no
// cartridge is loaded or no save folder is set. Creates the folder.
std::string QuickStatePath(const Console& c);

// The eleven slot menu labels "Default", "Slot 0" ... "Slot 9". With withTimes set, the label of
// a slot whose file exists in the save folder gets a tab and the file's modification time
// ("%Y-%m-%d %H:%M:%S", local time).
std::array<std::string, kStateSlotCount> SlotMenuLabels(const Console& c, bool withTimes);

}  // namespace quil
