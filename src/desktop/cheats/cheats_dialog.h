// The "Cheats" dialog: the loaded game's cheats as a tree of groups with check boxes, the
// selected cheat's notes, and a context menu to add, edit, delete and switch off cheats and to
// open the cheat search. The cheats are saved when it closes.
#pragma once

#include <QDialog>
#include <functional>
#include <optional>

#include "cheats/cheat_list.h"
#include "desktop/cheats/cheat_messages.h"

class QMenu;
class QPlainTextEdit;
class QTreeView;

namespace quil {

class CheatTreeModel;
class GameSession;

class CheatsDialog : public QDialog {
public:
    // Lists the cheats of list (which must outlive the dialog) and clears its changed flag.
    explicit CheatsDialog(CheatList& list, QWidget* parent = nullptr);

    // The context menu's commands.
    void AddCheat(bool gameGenie);
    void EditSelectedCheat();
    void DeleteSelectedCheat();
    void DisableAll();
    // A double-click on a value-list cheat: "Cheat Extension" chooses its value.
    void ChooseValue(const QModelIndex& index);
    // The context menu as it would open now (for the selected item).
    std::unique_ptr<QMenu> BuildMenu();

    QTreeView* tree() const { return tree_; }
    CheatTreeModel* model() const { return model_; }
    QPlainTextEdit* notes() const { return notes_; }
    // The cheat of the selected leaf, or none.
    CheatEntry* selectedCheat() const;
    // Selects the item of a cheat.
    void SelectCheat(const CheatEntry* cheat);

    // Whether a game runs ("Search" is greyed otherwise) and how to open the search window.
    std::function<bool()> gameRunning;
    std::function<void()> openSearch;
    // The editing dialogs, replaceable by tests: the cheat built, or none when cancelled.
    // existing is the cheat being edited, or none for a new one.
    std::function<std::optional<CheatEntry>(const CheatEntry* existing, bool gameGenie)> editCheat;
    std::function<std::optional<uint8_t>(const CheatEntry& cheat)> chooseValue;
    CheatQuestionFn ask = AskCheatQuestion;

private:
    void ShowMenu(const QPoint& at);
    void ShowNotes();
    void MarkChanged();
    void FollowSearchWindow();

    CheatList& list_;
    CheatTreeModel* model_ = nullptr;
    QTreeView* tree_ = nullptr;
    QPlainTextEdit* notes_ = nullptr;
};

// Options > Cheats (and the ROM browser's "Cheats..."): runs the dialog on the session's loaded
// game, then saves its cheats. Does nothing without a loaded cartridge.
void OpenCheatsDialog(QWidget* parent, GameSession& session);

}  // namespace quil
