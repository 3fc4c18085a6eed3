// The cheat tree as a Qt model: each item's text and its check box (checked, unchecked or
// partly checked for a group whose members differ). A click on a check box switches the cheats
// below it on or off at once.
#pragma once

#include <QAbstractItemModel>

#include "cheats/cheat_list.h"
#include "cheats/cheat_tree.h"

namespace quil {

class CheatTreeModel : public QAbstractItemModel {
public:
    CheatTreeModel(CheatList& list, QObject* parent = nullptr);

    // Lists every cheat of the list in list order (each in its sorted place).
    void Reload();
    // Shows the found cheats of the list anew under their group, the rest unchanged.
    void ReloadFoundCheats();
    // Adds a leaf for a cheat of the list.
    QModelIndex Insert(CheatEntry* cheat);
    // Removes a cheat's leaf (and its group when it has no other item left).
    void Remove(const CheatEntry* cheat);
    // Moves a cheat's leaf to the place its current name gives it.
    QModelIndex Update(CheatEntry* cheat);
    // Unchecks every item, switching every listed cheat off.
    void UncheckAll();
    // The same as a click on the item's check box.
    void Toggle(const QModelIndex& index);

    CheatTreeNode* Node(const QModelIndex& index) const;
    QModelIndex IndexOf(const CheatTreeNode* node) const;
    const CheatTree& tree() const { return tree_; }

    QModelIndex index(int row, int column, const QModelIndex& parent = {}) const override;
    QModelIndex parent(const QModelIndex& child) const override;
    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    void ApplyChanges(const std::vector<CheatTreeNode*>& changed);
    void AllStatesChanged();

    CheatList& list_;
    CheatTree tree_;
};

}  // namespace quil
