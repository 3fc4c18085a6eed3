#include "desktop/cheats/cheats_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QPlainTextEdit>
#include <QTreeView>
#include <QVBoxLayout>
#include <mutex>

#include "cheats/cheat_database.h"
#include "desktop/cheats/cheat_edit_dialogs.h"
#include "desktop/cheats/cheat_search_window.h"
#include "desktop/cheats/cheat_tree_model.h"
#include "desktop/ui_text.h"
#include "shell/game_session.h"
#include "shell/messages.h"

namespace quil {

CheatsDialog::CheatsDialog(CheatList& list, QWidget* parent) : QDialog(parent), list_(list) {
    setWindowTitle(UiString("quil.cheat.title", "Cheats"));
    // Only the main window waits for it: the search window beside it stays usable.
    setWindowModality(Qt::WindowModal);
    {
        std::lock_guard lock(list_.mutex);
        list_.changed = false;
    }
    editCheat = [this](const CheatEntry* existing, bool gameGenie) -> std::optional<CheatEntry> {
        if (gameGenie) {
            GameGenieDialog dialog(existing, this);
            if (dialog.exec() == QDialog::Accepted) return dialog.cheat();
        } else {
            ProActionReplayDialog dialog(existing, this);
            if (dialog.exec() == QDialog::Accepted) return dialog.cheat();
        }
        return std::nullopt;
    };
    chooseValue = [this](const CheatEntry& cheat) -> std::optional<uint8_t> {
        CheatExtensionDialog dialog(cheat, this);
        if (dialog.exec() != QDialog::Accepted) return std::nullopt;
        return dialog.chosenValue();
    };

    model_ = new CheatTreeModel(list_, this);
    tree_ = new QTreeView;
    tree_->setModel(model_);
    tree_->header()->hide();
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->expandAll();
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this,
            &CheatsDialog::ShowNotes);
    connect(tree_, &QTreeView::doubleClicked, this, &CheatsDialog::ChooseValue);
    tree_->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(tree_, &QTreeView::customContextMenuRequested, this, &CheatsDialog::ShowMenu);
    connect(model_, &QAbstractItemModel::modelReset, this, [this] {
        tree_->expandAll();
        ShowNotes();
    });
    notes_ = new QPlainTextEdit;
    notes_->setReadOnly(true);
    notes_->setMaximumHeight(notes_->fontMetrics().height() * 5);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(new QLabel(
        UiString("quil.cheat.modify", "Right-click to modify, double-click multivalued cheats:")));
    layout->addWidget(tree_, 1);
    layout->addWidget(new QLabel(UiString("quil.cheat.notes", "Selected cheat notes:")));
    layout->addWidget(notes_);
    resize(320, 420);
    FollowSearchWindow();
}

void CheatsDialog::FollowSearchWindow() {
    // Found cheats come and go with the search window; their items follow.
    if (CheatSearchWindow* search = OpenCheatSearchWindow()) {
        connect(search, &CheatSearchWindow::foundCheatsChanged, model_,
                &CheatTreeModel::ReloadFoundCheats, Qt::UniqueConnection);
    }
}

CheatEntry* CheatsDialog::selectedCheat() const {
    const CheatTreeNode* node = model_->Node(tree_->currentIndex());
    return node ? node->cheat : nullptr;
}

void CheatsDialog::SelectCheat(const CheatEntry* cheat) {
    tree_->setCurrentIndex(
        model_->IndexOf(FindCheatItem(const_cast<CheatTree&>(model_->tree()), cheat)));
}

void CheatsDialog::ShowNotes() {
    const CheatEntry* cheat = selectedCheat();
    notes_->setPlainText(cheat ? QString::fromStdString(cheat->note) : QString());
}

void CheatsDialog::MarkChanged() {
    std::lock_guard lock(list_.mutex);
    list_.changed = true;
}

void CheatsDialog::AddCheat(bool gameGenie) {
    std::optional<CheatEntry> entry = editCheat(nullptr, gameGenie);
    if (!entry) return;
    CheatEntry* cheat = AppendCheat(list_, std::move(*entry));
    MarkChanged();
    model_->Insert(cheat);
    SelectCheat(cheat);
}

void CheatsDialog::EditSelectedCheat() {
    CheatEntry* cheat = selectedCheat();
    if (!cheat || cheat->kind == kCheatFound) return;
    std::optional<CheatEntry> entry = editCheat(cheat, cheat->kind == kCheatGameGenie);
    if (!entry || !ReplaceCheat(list_, cheat, std::move(*entry))) return;
    MarkChanged();
    model_->Update(cheat);
    SelectCheat(cheat);
}

void CheatsDialog::DeleteSelectedCheat() {
    const CheatEntry* cheat = selectedCheat();
    if (!cheat || cheat->kind == kCheatFound) return;
    if (!ask(this, "Quil",
             UiString("quil.cheat.confirmremove", "Are you sure you wish to remove this code?"))) {
        return;
    }
    model_->Remove(cheat);
    RemoveCheat(list_, cheat);
    notes_->clear();
    MarkChanged();
}

void CheatsDialog::DisableAll() {
    model_->UncheckAll();
}

void CheatsDialog::ChooseValue(const QModelIndex& index) {
    CheatTreeNode* node = model_->Node(index);
    if (!node || !node->cheat || node->cheat->kind != kCheatValueList) return;
    CheatEntry* cheat = node->cheat;
    const std::optional<uint8_t> value = chooseValue(*cheat);
    if (!value) return;
    SetCheatValue(list_, cheat, *value);
    model_->Update(cheat);
    SelectCheat(cheat);
}

std::unique_ptr<QMenu> CheatsDialog::BuildMenu() {
    auto menu = std::make_unique<QMenu>(this);
    QMenu* add = menu->addMenu(UiString("quil.cheat.add", "Add"));
    add->addAction(UiString("quil.cheat.add.gamegenie", "Game Genie"), this,
                   [this] { AddCheat(true); });
    add->addAction(UiString("quil.cheat.add.par", "Pro-Action Replay"), this,
                   [this] { AddCheat(false); });
    const CheatEntry* cheat = selectedCheat();
    const bool editable = cheat && cheat->kind != kCheatFound;
    menu->addAction(UiString("quil.cheat.edit", "Edit"), this, &CheatsDialog::EditSelectedCheat)
        ->setEnabled(editable);
    menu->addAction(UiString("quil.cheat.remove", "Delete"), this,
                    &CheatsDialog::DeleteSelectedCheat)
        ->setEnabled(editable);
    menu->addSeparator();
    menu->addAction(UiString("quil.cheat.reset", "Disable All"), this, &CheatsDialog::DisableAll);
    QAction* search = menu->addAction(UiString("quil.cheat.search", "Search"), this, [this] {
        if (openSearch) openSearch();
        FollowSearchWindow();
    });
    search->setEnabled(gameRunning && gameRunning());
    return menu;
}

void CheatsDialog::ShowMenu(const QPoint& at) {
    const QModelIndex hit = tree_->indexAt(at);
    if (hit.isValid()) tree_->setCurrentIndex(hit);
    BuildMenu()->exec(tree_->viewport()->mapToGlobal(at));
}

void OpenCheatsDialog(QWidget* parent, GameSession& session) {
    if (!session.gameLoaded() || session.nsfPlaying()) return;
    CheatsDialog dialog(session.cheats(), parent);
    dialog.gameRunning = [&session] { return session.gameRunning(); };
    dialog.openSearch = [&session] { OpenCheatSearch(session); };
    dialog.exec();
    if (!SaveGameCheats(session.cheats(), session.console().cart, session.home())) {
        ErrorBox("%s",
                 UiText("quil.cheat.savefailed", "Unable to save cheats to Quil.cht").c_str());
    }
}

}  // namespace quil
