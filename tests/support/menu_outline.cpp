#include "support/menu_outline.h"

namespace quil::test {

std::vector<std::string> MenuOutline(const std::function<bool(const MenuEntry&)>& keepItem) {
    std::vector<std::string> lines;
    std::vector<std::string> path;
    const auto prefix = [&] {
        std::string p;
        for (const std::string& part : path) p += part + "/";
        return p;
    };
    for (const MenuEntry& e : MainMenuEntries()) {
        switch (e.kind) {
            case MenuEntryKind::kPopup:
                lines.push_back(prefix() + e.text + "/");
                path.emplace_back(e.text);
                break;
            case MenuEntryKind::kEnd:
                path.pop_back();
                break;
            case MenuEntryKind::kSeparator:
                lines.push_back(prefix() + "---");
                break;
            case MenuEntryKind::kItem:
                if (keepItem(e)) lines.push_back(prefix() + e.text + "=" + std::to_string(e.id));
                break;
        }
    }
    return lines;
}

}  // namespace quil::test
