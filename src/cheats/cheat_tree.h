// The tree of the "Cheats" dialog without its widgets: one leaf per cheat, grouped by the parts
// of its name separated by '\' ("Player\Lives" and "Player\Energy" share the group "Player"),
// siblings in sorted order, and the three check states with the groups' rules.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "cheats/cheat_entry.h"

namespace quil {

enum CheckState : uint8_t {
    kChecked = 1,
    kUnchecked = 2,
    kPartlyChecked = 3,  // a group whose members differ
};

struct CheatTreeNode {
    std::string text;
    CheatEntry* cheat = nullptr;  // none for a group
    CheckState state = kUnchecked;
    CheatTreeNode* parent = nullptr;
    std::vector<std::unique_ptr<CheatTreeNode>> children;

    bool group() const { return cheat == nullptr; }
};

struct CheatTree {
    CheatTreeNode root;  // holds the top-level items; itself never shown
};

// The group found cheats of the search window are shown under.
inline constexpr const char* kFoundCheatGroup = "Search";

// Where a cheat goes: the parts of its display text split at '\' (the last part is the leaf's
// text). A found cheat goes under kFoundCheatGroup as "AAAA-VV" with its name after a blank.
std::vector<std::string> CheatTreePath(const CheatEntry& cheat);

// Inserts a leaf for cheat at path, creating the groups it needs, each item in sorted place
// among its siblings (letter case ignored; equal texts keep their order of insertion). The
// ancestors' states are recomputed.
CheatTreeNode* InsertCheatItem(CheatTree& tree, CheatEntry* cheat,
                               const std::vector<std::string>& path, bool checked);
// The same with the path and the check from the cheat itself.
CheatTreeNode* InsertCheatItem(CheatTree& tree, CheatEntry* cheat);

// The leaf of a cheat, or none.
CheatTreeNode* FindCheatItem(CheatTree& tree, const CheatEntry* cheat);

// Removes a leaf, and its group too when that has no other item left. The groups above it stay.
void RemoveCheatItem(CheatTree& tree, CheatTreeNode* leaf);

// A click on an item's check box: a checked item becomes unchecked, an unchecked or partly
// checked one checked; the state goes to all its descendants, and its ancestors are
// recomputed. Returns the leaves whose state changed.
std::vector<CheatTreeNode*> ToggleCheatItem(CheatTree& tree, CheatTreeNode* item);
// Unchecks every item; returns the leaves whose state changed.
std::vector<CheatTreeNode*> UncheckAllItems(CheatTree& tree);

// A group's state from its members: partly checked when any member is or when they differ,
// unchecked when none is checked, checked when all are.
CheckState GroupState(const CheatTreeNode& group);
// Recomputes the states of item's ancestors, nearest first.
void UpdateAncestorStates(CheatTreeNode* item);

}  // namespace quil
