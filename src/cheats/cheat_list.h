// The cheats of the loaded game, shared by the emulation thread, the dialogs and the search.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <mutex>
#include <string_view>
#include <vector>

#include "cheats/cheat_entry.h"
#include "core/console.h"

namespace quil {

// Held for every walk of the list and every change of its structure or of an entry.
using CheatListMutex = std::mutex;

// At most this many cheats are read from or written to the cheat database.
inline constexpr size_t kMaxStoredCheats = 128;

// The host owns one list per console and links the two with AttachCheatList. Entries are held
// by pointer, so a CheatEntry* stays valid until that cheat is removed.
struct CheatList {
    CheatListMutex mutex;
    std::vector<std::unique_ptr<CheatEntry>> entries;  // in order; new cheats go to the end
    // Set whenever a cheat is added, edited or removed through the dialogs (CheatListChanged);
    // decides whether saving rewrites the game's cheat database section.
    bool changed = false;
    // The console whose memory the patches live in; set by AttachCheatList.
    Console* console = nullptr;
    // The codes ApplyRamCheats writes, rebuilt by the functions below at every change: those of
    // the enabled RAM cheats (kinds 0-2), keeping only the last code for each address (the
    // bytes end up the same), with console RAM addresses folded to $0000-$07FF, grouped by
    // window: the codes of window w are ramPlan[ramPlanStart[w] .. ramPlanStart[w + 1]).
    std::vector<RamCode> ramPlan;
    std::array<uint32_t, 9> ramPlanStart{};
    // Sizes the per-slice and per-switch hooks look at to return at once, without the lock,
    // when there is nothing to do.
    std::atomic<uint32_t> ramCodeCount{0};
    std::atomic<uint32_t> romCheatCount{0};
};

// Links console and list both ways (c.cheats and list.console).
void AttachCheatList(Console& c, CheatList& list);

// The functions below take the list's mutex. Change cheats only through them (never by writing
// an entry's fields): they keep the plan of RAM codes and the applied patches in step. Those that
// add, remove or change cheats lift every applied Game Genie patch first and apply the enabled ones
// again afterwards, so a cheat that is switched off or removed leaves the PRG memory as it was, and
// one switched on takes effect at once rather than at the next bank switch.

// Appends entry and returns its place in the list.
CheatEntry* AppendCheat(CheatList& list, CheatEntry entry);
// Removes and frees the cheat; false when it is not in the list.
bool RemoveCheat(CheatList& list, const CheatEntry* entry);
// Removes every cheat of one kind (the search window drops its found cheats this way).
void RemoveCheatsOfKind(CheatList& list, uint8_t kind);
// Puts replacement in the place of entry (which keeps its address); false when not listed.
bool ReplaceCheat(CheatList& list, CheatEntry* entry, CheatEntry replacement);
// Switches a cheat on or off.
void SetCheatEnabled(CheatList& list, CheatEntry* entry, bool enabled);
// Chooses the value of a value-list cheat (its RAM code's value).
void SetCheatValue(CheatList& list, CheatEntry* entry, uint8_t value);
// Replaces every cheat by entries (with no patch applied) and clears changed, without touching
// memory: used when a game's cheats are loaded, whose patches apply at its power-up.
void SetCheatEntries(CheatList& list, std::vector<std::unique_ptr<CheatEntry>> entries);
// Frees every cheat; applied patches are forgotten without being restored, since this runs when
// the game's image goes away (or before a fresh one is loaded).
void ClearCheatList(CheatList& list);

// The form of --cheat "CODE,NAME" on the command line: parses the code line (raw or Game Genie,
// no options) and appends the cheat switched on. False when it does not parse.
bool AddCheatFromCommandLine(CheatList& list, std::string_view codeLine);

}  // namespace quil
