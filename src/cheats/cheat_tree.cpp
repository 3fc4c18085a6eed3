#include "cheats/cheat_tree.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <functional>

namespace quil {
namespace {

// Case-insensitive order of item texts.
bool Before(std::string_view a, std::string_view b) {
    return std::lexicographical_compare(a.begin(), a.end(), b.begin(), b.end(), [](char x, char y) {
        return std::tolower(static_cast<unsigned char>(x)) <
               std::tolower(static_cast<unsigned char>(y));
    });
}

CheatTreeNode* AddChild(CheatTreeNode& parent, std::string text, CheatEntry* cheat) {
    auto node = std::make_unique<CheatTreeNode>();
    node->text = std::move(text);
    node->cheat = cheat;
    node->parent = &parent;
    // After every sibling that does not sort after it.
    const auto at = std::find_if(parent.children.begin(), parent.children.end(),
                                 [&](const auto& c) { return Before(node->text, c->text); });
    return parent.children.insert(at, std::move(node))->get();
}

void SetSubtree(CheatTreeNode& node, CheckState state, std::vector<CheatTreeNode*>& changed) {
    if (!node.group() && node.state != state) changed.push_back(&node);
    node.state = state;
    for (auto& child : node.children) SetSubtree(*child, state, changed);
}

}  // namespace

std::vector<std::string> CheatTreePath(const CheatEntry& cheat) {
    if (cheat.kind == kCheatFound) {
        char code[16] = "";
        if (!cheat.codes.empty()) {
            std::snprintf(code, sizeof code, "%04X-%02X", cheat.codes[0].address,
                          cheat.codes[0].value);
        }
        std::string leaf = code;
        if (!cheat.name.empty()) leaf += " " + cheat.name;
        return {kFoundCheatGroup, leaf};
    }
    const std::string text = CheatDisplayName(cheat).value_or(cheat.name);
    std::vector<std::string> path;
    size_t start = 0;
    for (size_t slash; (slash = text.find('\\', start)) != std::string::npos; start = slash + 1) {
        path.push_back(text.substr(start, slash - start));
    }
    path.push_back(text.substr(start));
    return path;
}

CheatTreeNode* InsertCheatItem(CheatTree& tree, CheatEntry* cheat,
                               const std::vector<std::string>& path, bool checked) {
    CheatTreeNode* parent = &tree.root;
    for (size_t i = 0; i + 1 < path.size(); ++i) {
        const auto it =
            std::find_if(parent->children.begin(), parent->children.end(),
                         [&](const auto& c) { return c->group() && c->text == path[i]; });
        parent = it != parent->children.end() ? it->get() : AddChild(*parent, path[i], nullptr);
    }
    CheatTreeNode* leaf = AddChild(*parent, path.empty() ? std::string() : path.back(), cheat);
    leaf->state = checked ? kChecked : kUnchecked;
    UpdateAncestorStates(leaf);
    return leaf;
}

CheatTreeNode* InsertCheatItem(CheatTree& tree, CheatEntry* cheat) {
    return InsertCheatItem(tree, cheat, CheatTreePath(*cheat), cheat->enabled != 0);
}

CheatTreeNode* FindCheatItem(CheatTree& tree, const CheatEntry* cheat) {
    std::function<CheatTreeNode*(CheatTreeNode&)> find = [&](CheatTreeNode& node) {
        for (auto& child : node.children) {
            if (child->cheat == cheat && cheat) return child.get();
            if (CheatTreeNode* found = find(*child)) return found;
        }
        return static_cast<CheatTreeNode*>(nullptr);
    };
    return find(tree.root);
}

void RemoveCheatItem(CheatTree& tree, CheatTreeNode* leaf) {
    if (!leaf || leaf == &tree.root) return;
    CheatTreeNode* parent = leaf->parent;
    std::erase_if(parent->children, [&](const auto& c) { return c.get() == leaf; });
    if (parent != &tree.root && parent->children.empty()) {
        CheatTreeNode* grand = parent->parent;
        std::erase_if(grand->children, [&](const auto& c) { return c.get() == parent; });
        parent = grand;
    }
    if (parent != &tree.root) {
        parent->state = GroupState(*parent);
        UpdateAncestorStates(parent);
    }
}

std::vector<CheatTreeNode*> ToggleCheatItem(CheatTree& tree, CheatTreeNode* item) {
    std::vector<CheatTreeNode*> changed;
    if (!item || item == &tree.root) return changed;
    SetSubtree(*item, item->state == kChecked ? kUnchecked : kChecked, changed);
    UpdateAncestorStates(item);
    return changed;
}

std::vector<CheatTreeNode*> UncheckAllItems(CheatTree& tree) {
    std::vector<CheatTreeNode*> changed;
    for (auto& child : tree.root.children) SetSubtree(*child, kUnchecked, changed);
    return changed;
}

CheckState GroupState(const CheatTreeNode& group) {
    bool anyChecked = false;
    bool anyUnchecked = false;
    for (const auto& child : group.children) {
        if (child->state == kPartlyChecked) return kPartlyChecked;
        (child->state == kChecked ? anyChecked : anyUnchecked) = true;
    }
    if (anyChecked && anyUnchecked) return kPartlyChecked;
    return anyChecked ? kChecked : kUnchecked;
}

void UpdateAncestorStates(CheatTreeNode* item) {
    for (CheatTreeNode* node = item ? item->parent : nullptr; node && node->parent;
         node = node->parent) {
        node->state = GroupState(*node);
    }
}

}  // namespace quil
