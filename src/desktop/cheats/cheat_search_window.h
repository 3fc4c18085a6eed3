// The "Cheat Search" window: a top-level window beside the main window with the tabs " Search "
// (snapshots of the console RAM narrowed by comparisons, results made into cheats by
// double-click) and " Changes " (the found cheats, kept in "cheats.wks" while the window is
// open and active in the game until it closes).
#pragma once

#include <QWidget>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <span>

#include "cheats/cheat_list.h"
#include "cheats/cheat_search.h"

class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;
class QTableView;

namespace quil {

class GameSession;
class FoundCheatsModel;
class SearchResultsModel;

struct CheatSearchHost {
    CheatList* list = nullptr;
    std::filesystem::path home;  // "cheats.wks" and the window's position in "Quil.ini"
    // Copies the console RAM $0000-$07FF, between frames while the game runs.
    std::function<void(std::span<uint8_t, kSearchRamSize>)> readRam;
};

class CheatSearchWindow : public QWidget {
    Q_OBJECT

public:
    // Drops found cheats left in the list, then takes back those of "cheats.wks" (a window
    // that was not closed properly leaves them there).
    explicit CheatSearchWindow(CheatSearchHost host, QWidget* parent = nullptr);
    ~CheatSearchWindow() override;

    // The Search button.
    void Search();
    // A double-click on a result: a found cheat at its address and value, named in "Edit
    // Item"; on OK it is added and the " Changes " tab shown.
    void MakeCheatFromResult(int row);
    // The Changes page's commands. Edit and Delete act on the selected rows.
    void AddFoundCheat();
    void EditSelectedCheat();
    void DeleteSelectedCheats();
    void CopySelectedCheats();
    // Lists the found cheats again and rewrites "cheats.wks".
    void RefreshChanges();

    const CheatSearch& search() const { return search_; }
    QTabWidget* tabs() const { return tabs_; }
    QRadioButton* allButton() const { return all_; }
    QRadioButton* resultsButton() const { return inResults_; }
    QComboBox* comparison() const { return comparison_; }
    QLineEdit* valueEdit() const { return value_; }
    QPushButton* searchButton() const { return searchButton_; }
    QTableView* resultsView() const { return results_; }
    QTableView* changesView() const { return changes_; }
    // "Edit Item" (tests answer it themselves); true when the cheat was accepted.
    std::function<bool(CheatEntry&)> editItem;

signals:
    // Found cheats were added, changed or removed (the Cheats dialog shows them).
    void foundCheatsChanged();

protected:
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    QWidget* BuildSearchPage();
    QWidget* BuildChangesPage();
    void ShowChangesMenu(const QPoint& at);
    std::vector<int> SelectedChangeRows() const;
    // Removes the found cheats, saves the position and deletes the work file; once.
    void Finish();

    CheatSearchHost host_;
    CheatSearch search_;
    bool finished_ = false;
    QTabWidget* tabs_ = nullptr;
    QRadioButton* all_ = nullptr;
    QRadioButton* inResults_ = nullptr;
    QComboBox* comparison_ = nullptr;
    QLineEdit* value_ = nullptr;
    QPushButton* searchButton_ = nullptr;
    QTableView* results_ = nullptr;
    QTableView* changes_ = nullptr;
    SearchResultsModel* resultsModel_ = nullptr;
    FoundCheatsModel* changesModel_ = nullptr;
};

// System > Cheat Search: brings the open window to the front, or opens a new one for the
// session's game.
void OpenCheatSearch(GameSession& session);
// The open window, or none.
CheatSearchWindow* OpenCheatSearchWindow();
// Closes the open window (when its game closes).
void CloseCheatSearch();

}  // namespace quil
