#include "cheats/cheat_list.h"

#include <algorithm>
#include <utility>

#include "cheats/rom_patches.h"

namespace quil {
namespace {

void Recount(CheatList& list) {
    uint32_t rom = 0;
    for (const auto& e : list.entries) rom += e->kind == kCheatGameGenie ? 1 : 0;
    list.romCheatCount.store(rom, std::memory_order_relaxed);
    list.ramCheatCount.store(static_cast<uint32_t>(list.entries.size()) - rom,
                             std::memory_order_relaxed);
}

// Runs change with the patches lifted, then applies the enabled ones again and recounts.
template <typename F>
auto ChangeList(CheatList& list, F&& change) {
    std::lock_guard lock(list.mutex);
    if (list.console) RemoveRomPatchesLocked(*list.console, list);
    auto result = change();
    Recount(list);
    if (list.console) ApplyRomPatchesLocked(*list.console, list);
    return result;
}

auto Find(CheatList& list, const CheatEntry* entry) {
    return std::find_if(list.entries.begin(), list.entries.end(),
                        [&](const auto& e) { return e.get() == entry; });
}

}  // namespace

void AttachCheatList(Console& c, CheatList& list) {
    c.cheats = &list;
    list.console = &c;
}

CheatEntry* AppendCheat(CheatList& list, CheatEntry entry) {
    return ChangeList(list, [&] {
        for (GameGeniePatch& patch : entry.patches) {
            patch.applied = 0;
            patch.appliedAt = nullptr;
        }
        list.entries.push_back(std::make_unique<CheatEntry>(std::move(entry)));
        return list.entries.back().get();
    });
}

bool RemoveCheat(CheatList& list, const CheatEntry* entry) {
    return ChangeList(list, [&] {
        const auto it = Find(list, entry);
        if (it == list.entries.end()) return false;
        list.entries.erase(it);
        return true;
    });
}

void RemoveCheatsOfKind(CheatList& list, uint8_t kind) {
    ChangeList(list, [&] {
        return std::erase_if(list.entries, [&](const auto& e) { return e->kind == kind; });
    });
}

bool ReplaceCheat(CheatList& list, CheatEntry* entry, CheatEntry replacement) {
    return ChangeList(list, [&] {
        if (Find(list, entry) == list.entries.end()) return false;
        for (GameGeniePatch& patch : replacement.patches) {
            patch.applied = 0;
            patch.appliedAt = nullptr;
        }
        *entry = std::move(replacement);
        return true;
    });
}

void SetCheatEnabled(CheatList& list, CheatEntry* entry, bool enabled) {
    ChangeList(list, [&] {
        entry->enabled = enabled ? 1 : 0;
        return true;
    });
}

void SetCheatValue(CheatList& list, CheatEntry* entry, uint8_t value) {
    std::lock_guard lock(list.mutex);
    if (!entry->codes.empty()) entry->codes[0].value = value;
}

void SetCheatEntries(CheatList& list, std::vector<std::unique_ptr<CheatEntry>> entries) {
    for (auto& e : entries) {
        for (GameGeniePatch& patch : e->patches) {
            patch.applied = 0;
            patch.appliedAt = nullptr;
        }
    }
    std::lock_guard lock(list.mutex);
    list.entries = std::move(entries);
    list.changed = false;
    Recount(list);
}

void ClearCheatList(CheatList& list) {
    SetCheatEntries(list, {});
}

bool AddCheatFromCommandLine(CheatList& list, std::string_view codeLine) {
    std::optional<CheatEntry> entry = ParseCheat(codeLine, "", "");
    if (!entry) return false;
    entry->enabled = 1;
    AppendCheat(list, std::move(*entry));
    return true;
}

}  // namespace quil
