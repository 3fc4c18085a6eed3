#include "desktop/cheats/cheat_tree_model.h"

#include <functional>
#include <mutex>
#include <unordered_set>

namespace quil {

CheatTreeModel::CheatTreeModel(CheatList& list, QObject* parent)
    : QAbstractItemModel(parent), list_(list) {
    Reload();
}

void CheatTreeModel::Reload() {
    beginResetModel();
    tree_.root.children.clear();
    {
        std::lock_guard lock(list_.mutex);
        for (const auto& e : list_.entries) InsertCheatItem(tree_, e.get());
    }
    endResetModel();
}

void CheatTreeModel::ReloadFoundCheats() {
    beginResetModel();
    std::lock_guard lock(list_.mutex);
    // Leaves of found cheats and of cheats no longer listed go (their entries may be freed, so
    // they are told by address only), then the found cheats listed now come back.
    std::unordered_set<const CheatEntry*> kept;
    for (const auto& e : list_.entries) {
        if (e->kind != kCheatFound) kept.insert(e.get());
    }
    std::vector<CheatTreeNode*> stale;
    std::function<void(CheatTreeNode&)> collect = [&](CheatTreeNode& node) {
        for (auto& child : node.children) {
            if (child->cheat && !kept.contains(child->cheat)) stale.push_back(child.get());
            collect(*child);
        }
    };
    collect(tree_.root);
    for (CheatTreeNode* leaf : stale) RemoveCheatItem(tree_, leaf);
    for (const auto& e : list_.entries) {
        if (e->kind == kCheatFound) InsertCheatItem(tree_, e.get());
    }
    endResetModel();
}

QModelIndex CheatTreeModel::Insert(CheatEntry* cheat) {
    beginResetModel();
    const CheatTreeNode* leaf = InsertCheatItem(tree_, cheat);
    endResetModel();
    return IndexOf(leaf);
}

void CheatTreeModel::Remove(const CheatEntry* cheat) {
    beginResetModel();
    RemoveCheatItem(tree_, FindCheatItem(tree_, cheat));
    endResetModel();
}

QModelIndex CheatTreeModel::Update(CheatEntry* cheat) {
    beginResetModel();
    CheatTreeNode* leaf = FindCheatItem(tree_, cheat);
    const bool checked = leaf ? leaf->state == kChecked : cheat->enabled != 0;
    RemoveCheatItem(tree_, leaf);
    leaf = InsertCheatItem(tree_, cheat, CheatTreePath(*cheat), checked);
    endResetModel();
    return IndexOf(leaf);
}

void CheatTreeModel::UncheckAll() {
    ApplyChanges(UncheckAllItems(tree_));
}

void CheatTreeModel::Toggle(const QModelIndex& index) {
    if (CheatTreeNode* node = Node(index)) ApplyChanges(ToggleCheatItem(tree_, node));
}

void CheatTreeModel::ApplyChanges(const std::vector<CheatTreeNode*>& changed) {
    for (CheatTreeNode* leaf : changed) {
        SetCheatEnabled(list_, leaf->cheat, leaf->state == kChecked);
    }
    AllStatesChanged();
}

void CheatTreeModel::AllStatesChanged() {
    std::function<void(const QModelIndex&)> mark = [&](const QModelIndex& parent) {
        const int rows = rowCount(parent);
        if (rows == 0) return;
        emit dataChanged(index(0, 0, parent), index(rows - 1, 0, parent), {Qt::CheckStateRole});
        for (int r = 0; r < rows; ++r) mark(index(r, 0, parent));
    };
    mark({});
}

CheatTreeNode* CheatTreeModel::Node(const QModelIndex& index) const {
    return index.isValid() ? static_cast<CheatTreeNode*>(index.internalPointer()) : nullptr;
}

QModelIndex CheatTreeModel::IndexOf(const CheatTreeNode* node) const {
    if (!node || !node->parent) return {};
    const auto& siblings = node->parent->children;
    for (size_t row = 0; row < siblings.size(); ++row) {
        if (siblings[row].get() == node) {
            return createIndex(static_cast<int>(row), 0, const_cast<CheatTreeNode*>(node));
        }
    }
    return {};
}

QModelIndex CheatTreeModel::index(int row, int column, const QModelIndex& parent) const {
    const CheatTreeNode* node = parent.isValid() ? Node(parent) : &tree_.root;
    if (column != 0 || row < 0 || static_cast<size_t>(row) >= node->children.size()) return {};
    return createIndex(row, 0, node->children[static_cast<size_t>(row)].get());
}

QModelIndex CheatTreeModel::parent(const QModelIndex& child) const {
    const CheatTreeNode* node = Node(child);
    if (!node || node->parent == &tree_.root) return {};
    return IndexOf(node->parent);
}

int CheatTreeModel::rowCount(const QModelIndex& parent) const {
    if (parent.column() > 0) return 0;
    const CheatTreeNode* node = parent.isValid() ? Node(parent) : &tree_.root;
    return static_cast<int>(node->children.size());
}

int CheatTreeModel::columnCount(const QModelIndex&) const {
    return 1;
}

QVariant CheatTreeModel::data(const QModelIndex& index, int role) const {
    const CheatTreeNode* node = Node(index);
    if (!node) return {};
    if (role == Qt::DisplayRole) return QString::fromStdString(node->text);
    if (role == Qt::CheckStateRole) {
        switch (node->state) {
            case kChecked:
                return Qt::Checked;
            case kPartlyChecked:
                return Qt::PartiallyChecked;
            default:
                return Qt::Unchecked;
        }
    }
    return {};
}

bool CheatTreeModel::setData(const QModelIndex& index, const QVariant&, int role) {
    // Whatever state the view asks for, a click follows the tree's own rule.
    if (role != Qt::CheckStateRole || !Node(index)) return false;
    Toggle(index);
    return true;
}

Qt::ItemFlags CheatTreeModel::flags(const QModelIndex& index) const {
    if (!index.isValid()) return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
}

}  // namespace quil
