// What the commands do to the menu items themselves: check marks, graying, the slot labels.
// The window's menu bar implements MenuItems; tests use a plain table.
#pragma once

#include <array>
#include <cstdint>
#include <string>

#include "core/state_slots.h"

namespace quil {

// The items of the menu bar by command id. Ids the menu does not hold are ignored (reads give
// false).
class MenuItems {
public:
    virtual ~MenuItems() = default;
    virtual bool Enabled(int id) const = 0;
    virtual void SetEnabled(int id, bool enabled) = 0;
    virtual bool Checked(int id) const = 0;
    virtual void SetChecked(int id, bool checked) = 0;
    virtual void SetText(int id, const std::string& text) = 0;
};

// An item whose whole state is its check mark (checked and enabled) is unchecked and false is
// returned; any other item is checked and true is returned.
bool ToggleCheck(MenuItems& items, int id);

// The enabling table for a program state (kStateNoGame ...), then Step and Sound Stop grayed and
// the movie pair set by whether a movie file is open.
void ApplyMenuEnabling(MenuItems& items, uint32_t programState, bool movieOpen);

// The eleven slot item texts, Default first.
void SetSlotLabels(MenuItems& items, const std::array<std::string, kStateSlotCount>& labels);
// Moves the check mark to one slot item (0 Default, 1-10 Slot 0-9).
void CheckSlotItem(MenuItems& items, int slotIndex);
// Checks the region item of an option value (0 NTSC, 1 PAL, 2 automatic), unchecking the others.
void CheckRegionItem(MenuItems& items, uint32_t region);
// The Region command: only when its item is neither checked nor grayed, checks it, unchecks the
// other two and puts the region into the option word. True when something changed.
bool SelectRegion(MenuItems& items, int id, uint32_t& options2);

}  // namespace quil
