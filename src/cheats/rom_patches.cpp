#include "cheats/rom_patches.h"

#include <cstdint>

#include "cheats/cheat_list.h"

namespace quil {
namespace {

bool Within(const uint8_t* p, const uint8_t* data, size_t size) {
    const auto offset = reinterpret_cast<uintptr_t>(p) - reinterpret_cast<uintptr_t>(data);
    return data != nullptr && offset < size;
}

// Memory a patch may be written into and restored in: the cartridge image (PRG ROM), the copy of
// PRG banks a board assembles, or the cartridge's RAM when a board maps it at $8000-$FFFF. Anything
// else (the empty window, or a byte of an image that has since gone) is left alone.
bool IsPatchable(const Console& c, const uint8_t* p) {
    const CartridgeImage& cart = c.cart;
    return Within(p, cart.image.data(), cart.image.size()) ||
           Within(p, cart.prgCopy.data(), cart.prgCopy.size()) ||
           Within(p, cart.boardRam.data(), cart.boardRam.size()) ||
           Within(p, cart.saveRam.data(), cart.saveRam.size());
}

uint8_t* MappedByte(Console& c, uint16_t address) {
    const uint32_t w = address >> 13;
    uint8_t* base = c.bankTable[w];
    if (base == nullptr || base == c.emptyWindow.data()) return nullptr;
    return base + (address & c.windowMask[w]);
}

}  // namespace

void RemoveRomPatchesLocked(Console& c, CheatList& list) {
    // Newest first: where two patches hit one byte, the later one saved the earlier one's value.
    for (auto e = list.entries.rbegin(); e != list.entries.rend(); ++e) {
        CheatEntry& entry = **e;
        if (entry.kind != kCheatGameGenie) continue;
        for (auto p = entry.patches.rbegin(); p != entry.patches.rend(); ++p) {
            if (!p->applied) continue;
            // Only a byte that still holds the patch gets its old value back: one that changed
            // since (PRG RAM written by the game, an image loaded anew) is not ours any more.
            if (IsPatchable(c, p->appliedAt) && *p->appliedAt == p->value) {
                *p->appliedAt = p->saved;
            }
            p->applied = 0;
            p->appliedAt = nullptr;
        }
    }
}

void ApplyRomPatchesLocked(Console& c, CheatList& list) {
    // Lifting everything first means saved always holds the unpatched byte and the patches
    // are applied in list order, which RemoveRomPatchesLocked undoes in reverse.
    RemoveRomPatchesLocked(c, list);
    for (const auto& e : list.entries) {
        CheatEntry& entry = *e;
        if (entry.kind != kCheatGameGenie || !entry.enabled) continue;
        for (GameGeniePatch& patch : entry.patches) {
            uint8_t* p = MappedByte(c, patch.address);
            if (p == nullptr || !IsPatchable(c, p)) continue;
            if (patch.hasCompare && *p != patch.compare) continue;
            patch.saved = *p;
            patch.applied = 1;
            patch.appliedAt = p;
            *p = patch.value;
        }
    }
}

void RemoveRomPatches(Console& c) {
    CheatList* list = c.cheats;
    if (list == nullptr || list->romCheatCount.load(std::memory_order_relaxed) == 0) return;
    std::lock_guard lock(list->mutex);
    RemoveRomPatchesLocked(c, *list);
}

void ApplyRomPatches(Console& c) {
    CheatList* list = c.cheats;
    if (list == nullptr || list->romCheatCount.load(std::memory_order_relaxed) == 0) return;
    std::lock_guard lock(list->mutex);
    ApplyRomPatchesLocked(c, *list);
}

void ApplyRamCheats(Console& c) {
    CheatList* list = c.cheats;
    if (list == nullptr || list->ramCodeCount.load(std::memory_order_relaxed) == 0) return;
    std::lock_guard lock(list->mutex);
    const uint8_t* rom = c.cart.image.data();
    const size_t romSize = c.cart.image.size();
    const RamCode* codes = list->ramPlan.data();
    for (int w = 0; w < 8; ++w) {
        const RamCode* code = codes + list->ramPlanStart[w];
        const RamCode* const end = codes + list->ramPlanStart[w + 1];
        uint8_t* const base = c.bankTable[w];
        // A RAM code never writes the empty window nor the game's image: a byte written there
        // would outlive the cheat.
        if (code == end || base == nullptr || base == c.emptyWindow.data() ||
            Within(base, rom, romSize)) {
            continue;
        }
        const uint32_t mask = c.windowMask[w];
        for (; code != end; ++code) base[code->address & mask] = code->value;
    }
}

}  // namespace quil
