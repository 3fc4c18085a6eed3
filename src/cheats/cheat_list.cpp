#include "cheats/cheat_list.h"

#include <algorithm>
#include <utility>

#include "cheats/rom_patches.h"

namespace quil {
namespace {

// Rebuilds the RAM code plan and the counts; the caller holds the mutex.
void Recount(CheatList& list) {
    uint32_t rom = 0;
    std::vector<RamCode> codes;
    for (const auto& e : list.entries) {
        if (e->kind == kCheatGameGenie) {
            ++rom;
        } else if (e->enabled) {
            for (RamCode code : e->codes) {
                if (code.address < 0x2000) code.address &= kRamSize - 1;
                codes.push_back(code);
            }
        }
    }
    // Keep the last code of each address, in order.
    std::vector<bool> seen(0x10000);
    list.ramPlan.clear();
    for (auto it = codes.rbegin(); it != codes.rend(); ++it) {
        if (seen[it->address]) continue;
        seen[it->address] = true;
        list.ramPlan.push_back(*it);
    }
    std::reverse(list.ramPlan.begin(), list.ramPlan.end());
    std::stable_sort(list.ramPlan.begin(), list.ramPlan.end(),
                     [](RamCode a, RamCode b) { return a.address >> 13 < b.address >> 13; });
    size_t at = 0;
    for (uint32_t w = 0; w < 8; ++w) {
        list.ramPlanStart[w] = static_cast<uint32_t>(at);
        while (at < list.ramPlan.size() && list.ramPlan[at].address >> 13 == w) ++at;
    }
    list.ramPlanStart[8] = static_cast<uint32_t>(at);
    list.romCheatCount.store(rom, std::memory_order_relaxed);
    list.ramCodeCount.store(static_cast<uint32_t>(list.ramPlan.size()), std::memory_order_relaxed);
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
    Recount(list);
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
