#include "shell/menu_state.h"

#include "shell/menu_table.h"
#include "shell/settings.h"

namespace quil {

bool ToggleCheck(MenuItems& items, int id) {
    if (items.Checked(id) && items.Enabled(id)) {
        items.SetChecked(id, false);
        return false;
    }
    items.SetChecked(id, true);
    return true;
}

void ApplyMenuEnabling(MenuItems& items, uint32_t programState, bool movieOpen) {
    for (const auto& [id, enabled] : MenuEnabling(programState, movieOpen)) {
        items.SetEnabled(id, enabled);
    }
}

void SetSlotLabels(MenuItems& items, const std::array<std::string, kStateSlotCount>& labels) {
    for (int i = 0; i < kStateSlotCount; ++i) items.SetText(kSlotCommands[i], labels[i]);
}

void CheckSlotItem(MenuItems& items, int slotIndex) {
    for (int i = 0; i < kStateSlotCount; ++i) items.SetChecked(kSlotCommands[i], i == slotIndex);
}

void CheckRegionItem(MenuItems& items, uint32_t region) {
    for (size_t i = 0; i < kRegionCommands.size(); ++i) {
        items.SetChecked(kRegionCommands[i], i == region);
    }
}

bool SelectRegion(MenuItems& items, int id, uint32_t& options2) {
    const int region = RegionOfCommand(id);
    if (region < 0 || items.Checked(id) || !items.Enabled(id)) return false;
    CheckRegionItem(items, static_cast<uint32_t>(region));
    options2 = WithOptionField(options2, kOptionRegion, static_cast<uint32_t>(region));
    return true;
}

}  // namespace quil
