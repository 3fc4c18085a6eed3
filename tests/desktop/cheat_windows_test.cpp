// The cheat search window and the cheat dialogs on the offscreen platform: what a user sees in
// them, what they do to the cheat list, and the files they leave.
#include <gtest/gtest.h>

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableView>
#include <QTreeView>
#include <algorithm>

#include "cheats/found_cheats.h"
#include "desktop/cheats/cheat_edit_dialogs.h"
#include "desktop/cheats/cheat_search_window.h"
#include "desktop/cheats/cheat_tree_model.h"
#include "desktop/cheats/cheats_dialog.h"
#include "desktop/cheats/edit_item_dialog.h"
#include "desktop/qt_test_app.h"
#include "platform/home_folder.h"
#include "shell/settings.h"
#include "support/cartridge_fixtures.h"

namespace quil {
namespace {

using Ram = std::array<uint8_t, kSearchRamSize>;

QString Cell(const QTableView* view, int row, int column) {
    return view->model()->index(row, column).data().toString();
}

QStringList Rows(const QTableView* view) {
    QStringList rows;
    for (int r = 0; r < view->model()->rowCount(); ++r) {
        QStringList cells;
        for (int c = 0; c < view->model()->columnCount(); ++c) cells << Cell(view, r, c);
        rows << cells.join(' ');
    }
    return rows;
}

size_t FoundCount(CheatList& list) {
    std::lock_guard lock(list.mutex);
    return static_cast<size_t>(std::count_if(list.entries.begin(), list.entries.end(),
                                             [](const auto& e) { return e->kind == kCheatFound; }));
}

// A search window over a RAM array the test changes, in its own home folder.
struct SearchRig {
    test::TempDir home;
    CheatList list;
    Ram ram{};
    std::unique_ptr<CheatSearchWindow> window;

    void Open() {
        CheatSearchHost host;
        host.list = &list;
        host.home = home.root();
        host.readRam = [this](std::span<uint8_t, kSearchRamSize> out) {
            std::copy(ram.begin(), ram.end(), out.begin());
        };
        window = std::make_unique<CheatSearchWindow>(host);
    }
    std::string WorkFile() const {
        std::error_code ec;
        const auto path = CheatWorkFilePath(home.root());
        return std::filesystem::exists(path, ec) ? test::ReadText(path) : "(none)";
    }
};

TEST(CheatSearchWindow, FindsACountingValueAndHoldsItUntilClosed) {
    test::TestApplication();
    SearchRig rig;
    AppendCheat(rig.list, *ParseCheat("0310-03,Lives", "", ""));
    rig.Open();
    CheatSearchWindow& w = *rig.window;
    EXPECT_EQ(w.windowTitle(), "Cheat Search");
    EXPECT_EQ(w.tabs()->tabText(0), " Search ");
    EXPECT_EQ(w.tabs()->tabText(1), " Changes ");
    EXPECT_TRUE(w.allButton()->isChecked());
    EXPECT_FALSE(w.comparison()->isEnabled());
    EXPECT_EQ(w.resultsView()->model()->headerData(1, Qt::Horizontal).toString(), "Value (Hex)");

    rig.ram[0x0320] = 41;
    w.searchButton()->click();
    EXPECT_EQ(w.resultsView()->model()->rowCount(), 2048);
    EXPECT_TRUE(w.resultsButton()->isChecked()) << "ready to compare";
    EXPECT_TRUE(w.comparison()->isEnabled());
    EXPECT_TRUE(w.valueEdit()->text().isEmpty());

    rig.ram[0x0320] = 42;  // the game counts on
    rig.ram[0x0100] = 9;
    w.comparison()->setCurrentIndex(3);  // increased
    w.valueEdit()->setText("42");
    w.searchButton()->click();
    EXPECT_EQ(Rows(w.resultsView()), QStringList{"0320 2A 42"});

    w.editItem = [](CheatEntry& e) {
        e.name = "Counter";
        e.codes[0].value = 7;
        return true;
    };
    w.MakeCheatFromResult(0);
    EXPECT_EQ(w.tabs()->currentIndex(), 1);
    EXPECT_EQ(Rows(w.changesView()), QStringList{"0320 07 7 Counter"});
    EXPECT_EQ(rig.WorkFile(), "0320-07,Counter\n");
    {
        std::lock_guard lock(rig.list.mutex);
        ASSERT_EQ(rig.list.ramCodeCount.load(), 1u) << "the found cheat is active";
        const CheatEntry& found = *rig.list.entries.back();
        EXPECT_EQ(found.kind, kCheatFound);
        EXPECT_EQ(found.enabled, 1);
    }

    // A cancelled double-click adds nothing.
    w.editItem = [](CheatEntry&) { return false; };
    w.MakeCheatFromResult(0);
    EXPECT_EQ(FoundCount(rig.list), 1u);

    // Copy puts the rows on the clipboard; Delete removes the selected one.
    w.changesView()->selectRow(0);
    w.CopySelectedCheats();
    EXPECT_EQ(QGuiApplication::clipboard()->text(), "0320-07,Counter\n");

    w.show();
    w.move(40, 30);
    w.close();
    EXPECT_EQ(FoundCount(rig.list), 0u) << "found cheats end with the window";
    const auto position = LoadWindowRect(SettingsFilePath(rig.home.root()), "Search");
    ASSERT_TRUE(position) << "the position is kept for the next window";
    EXPECT_EQ(position->left, 40);
    EXPECT_EQ(rig.list.entries.size(), 1u) << "other cheats stay";
    EXPECT_EQ(rig.WorkFile(), "(none)");
}

TEST(CheatSearchWindow, ChangesComeBackFromAWorkFileAndFollowEdits) {
    test::TestApplication();
    SearchRig rig;
    AppendCheat(rig.list, NewFoundCheat(0x0500, 1, "stale"));  // of a window gone before
    test::WriteText(CheatWorkFilePath(rig.home.root()), "0010-05,Energy\nnonsense\n07FF-FF,Max\n");
    rig.Open();
    CheatSearchWindow& w = *rig.window;
    EXPECT_EQ(Rows(w.changesView()), (QStringList{"0010 05 5 Energy", "07FF FF 255 Max"}));
    EXPECT_EQ(FoundCount(rig.list), 2u);

    w.editItem = [](CheatEntry& e) {
        e.codes[0] = RamCode{0x0011, 6};
        e.name = "Energy 2";
        return true;
    };
    w.changesView()->selectRow(0);
    w.EditSelectedCheat();
    w.editItem = [](CheatEntry& e) {
        e.name = "New";
        return true;
    };
    w.AddFoundCheat();
    EXPECT_EQ(rig.WorkFile(), "0011-06,Energy 2\n07FF-FF,Max\n0000-00,New\n");

    w.changesView()->selectRow(1);
    QKeyEvent del(QEvent::KeyPress, Qt::Key_Delete, Qt::NoModifier);
    QApplication::sendEvent(w.changesView(), &del);
    EXPECT_EQ(Rows(w.changesView()), (QStringList{"0011 06 6 Energy 2", "0000 00 0 New"}));
    EXPECT_EQ(rig.WorkFile(), "0011-06,Energy 2\n0000-00,New\n");
    rig.window.reset();
    EXPECT_EQ(FoundCount(rig.list), 0u);
    EXPECT_EQ(rig.WorkFile(), "(none)");
}

TEST(CheatDialogs, EditItemRefusesABadAddressAndKeepsItsFields) {
    test::TestApplication();
    EditItemDialog dialog(NewFoundCheat(0x07FF, 200, "Lives"));
    EXPECT_EQ(dialog.addressEdit()->text(), "0x07FF");
    EXPECT_EQ(dialog.valueEdit()->value(), 200);
    EXPECT_EQ(dialog.valueEdit()->maximum(), 255);
    QStringList messages;
    dialog.showError = [&](QWidget*, const QString& caption, const QString& text) {
        messages << caption + ": " + text;
    };
    dialog.addressEdit()->setText("0x0000");
    dialog.accept();
    EXPECT_EQ(dialog.result(), 0) << "still open";
    EXPECT_EQ(messages, QStringList{"Quil: Address is invalid hexadecimal value"});
    dialog.addressEdit()->setText("7F0");
    dialog.nameEdit()->setText("Hearts");
    dialog.accept();
    EXPECT_EQ(dialog.result(), QDialog::Accepted);
    EXPECT_EQ(dialog.entry().codes[0].address, 0x07F0);
    EXPECT_EQ(dialog.entry().codes[0].value, 200);
    EXPECT_EQ(dialog.entry().name, "Hearts");
}

TEST(CheatDialogs, EditingDialogsRefuseBadInputWithTheirMessages) {
    test::TestApplication();
    QStringList messages;
    const auto capture = [&](QWidget*, const QString& caption, const QString& text) {
        messages << caption + ": " + text;
    };

    GameGenieDialog gg(nullptr);
    gg.showError = capture;
    gg.descriptionEdit()->setText("Lives, many");
    gg.codesEdit()->setText("SXIOPO");
    gg.accept();
    gg.descriptionEdit()->setText("Lives");
    gg.codesEdit()->setText("sxiopo");
    gg.accept();
    EXPECT_EQ(gg.result(), 0);
    gg.codesEdit()->setText("SXIOPO-AEAEAE");
    gg.accept();
    EXPECT_EQ(gg.result(), QDialog::Accepted);
    EXPECT_EQ(gg.cheat().kind, kCheatGameGenie);
    EXPECT_EQ(gg.cheat().patches.size(), 2u);
    EXPECT_EQ(gg.cheat().enabled, 0);

    ProActionReplayDialog par(nullptr);
    par.showError = capture;
    par.descriptionEdit()->setText("a,b");
    par.accept();
    par.descriptionEdit()->setText("Difficulty");
    par.accept();
    par.codesEdit()->setPlainText("0075-??");
    EXPECT_TRUE(par.optionsEdit()->isEnabled());
    par.optionsEdit()->setPlainText("01,Easy\n03");
    par.accept();
    EXPECT_EQ(par.result(), 0);
    EXPECT_EQ(messages,
              (QStringList{"Error: Comma characters are not allowed in the description field",
                           "Error: The game genie code entered is invalid",
                           "Error: Comma characters are not allowed in the description field",
                           "Error: Enter a code before clicking OK",
                           "Quil: There was a problem parsing your cheat please make sure it is "
                           "formatted properly"}));

    // Two lines of codes close the options box, and its text is then ignored.
    par.codesEdit()->setPlainText("0075-01\n0076-02");
    EXPECT_FALSE(par.optionsEdit()->isEnabled());
    par.accept();
    EXPECT_EQ(par.result(), QDialog::Accepted);
    EXPECT_EQ(par.cheat().kind, kCheatRaw);
    EXPECT_EQ(FormatCheatCodes(par.cheat()).codes, "0075-01;0076-02");

    // Editing keeps the cheat's state and, while it is still offered, its chosen value.
    CheatEntry valued = *ParseCheat("0075-??,Difficulty", "", "01,Easy,03,Hard");
    valued.enabled = 1;
    valued.codes[0].value = 3;
    ProActionReplayDialog edit(&valued);
    EXPECT_EQ(edit.codesEdit()->toPlainText(), "0075-??");
    EXPECT_EQ(edit.optionsEdit()->toPlainText(), "01,Easy\n03,Hard");
    edit.optionsEdit()->setPlainText("01,Easy\n03,Hard\n07,Insane");
    edit.accept();
    EXPECT_EQ(edit.cheat().enabled, 1);
    EXPECT_EQ(edit.cheat().codes[0].value, 3);
    EXPECT_EQ(edit.cheat().options.size(), 3u);

    CheatExtensionDialog choose(valued);
    EXPECT_EQ(choose.windowTitle(), "Cheat Extension");
    ASSERT_EQ(choose.list()->count(), 2);
    EXPECT_EQ(choose.list()->item(0)->text(), "01  Easy");
    EXPECT_EQ(choose.chosenValue(), 3) << "the current value's line is selected";
}

// The tree as the view shows it: one line per item with its check box.
std::string TreeText(const QAbstractItemModel& model, const QModelIndex& parent = {},
                     int depth = 0) {
    std::string out;
    for (int r = 0; r < model.rowCount(parent); ++r) {
        const QModelIndex i = model.index(r, 0, parent);
        const auto state = i.data(Qt::CheckStateRole).value<Qt::CheckState>();
        out += std::string(depth * 2, ' ') +
               (state == Qt::Checked     ? "[x] "
                : state == Qt::Unchecked ? "[ ] "
                                         : "[-] ") +
               i.data().toString().toStdString() + "\n" + TreeText(model, i, depth + 1);
    }
    return out;
}

TEST(CheatDialogs, CheatsTreeSwitchesCheatsAndEditsTheList) {
    test::TestApplication();
    CheatList list;
    for (const char* line :
         {"0300-09,Player\\Lives", "0301-FF,Player\\Energy", "SXIOPO,Stage\\1\\Skip"}) {
        AppendCheat(list, *ParseCheat(line, "", ""));
    }
    SetCheatEnabled(list, list.entries[0].get(), true);
    list.entries[0]->note = "Never lose a life";
    list.changed = true;
    CheatsDialog dialog(list);
    EXPECT_FALSE(list.changed) << "cleared when the dialog opens";
    EXPECT_EQ(dialog.windowTitle(), "Cheats");
    CheatTreeModel& model = *dialog.model();
    EXPECT_EQ(TreeText(model),
              "[-] Player\n"
              "  [ ] Energy\n"
              "  [x] Lives\n"
              "[ ] Stage\n"
              "  [ ] 1\n"
              "    [ ] Skip\n");
    dialog.SelectCheat(list.entries[0].get());
    EXPECT_EQ(dialog.notes()->toPlainText(), "Never lose a life");

    // Checking the group switches both cheats on at once.
    model.setData(model.index(0, 0), Qt::Checked, Qt::CheckStateRole);
    EXPECT_EQ(list.entries[1]->enabled, 1);
    EXPECT_EQ(list.ramCodeCount.load(), 2u);
    EXPECT_FALSE(list.changed) << "switching is no change of the list";

    // Add, edit, then delete the one cheat of "Stage\1".
    dialog.editCheat = [](const CheatEntry*, bool gameGenie) -> std::optional<CheatEntry> {
        EXPECT_FALSE(gameGenie);
        return ParseCheat("0075-??,Difficulty", "", "01,Easy,03,Hard");
    };
    dialog.AddCheat(false);
    EXPECT_TRUE(list.changed);
    dialog.chooseValue = [](const CheatEntry&) { return std::optional<uint8_t>(3); };
    dialog.ChooseValue(dialog.tree()->currentIndex());
    EXPECT_EQ(list.entries.back()->codes[0].value, 3);

    dialog.SelectCheat(list.entries[2].get());
    dialog.ask = [](QWidget*, const QString& caption, const QString& text) {
        EXPECT_EQ(caption, "Quil");
        EXPECT_EQ(text, "Are you sure you wish to remove this code?");
        return true;
    };
    dialog.DeleteSelectedCheat();
    EXPECT_EQ(list.entries.size(), 3u);
    EXPECT_EQ(TreeText(model),
              "[ ] Difficulty => (Hard)\n"
              "[x] Player\n"
              "  [x] Energy\n"
              "  [x] Lives\n"
              "[ ] Stage\n");

    dialog.DisableAll();
    for (const auto& e : list.entries) EXPECT_EQ(e->enabled, 0) << e->name;
    EXPECT_EQ(list.ramCodeCount.load(), 0u);

    // The menu: Search only while a game runs; Edit and Delete for a selected cheat.
    dialog.gameRunning = [] { return false; };
    dialog.tree()->setCurrentIndex({});
    std::unique_ptr<QMenu> menu = dialog.BuildMenu();
    QStringList items;
    for (QAction* a : menu->actions()) {
        items << (a->isSeparator() ? "-" : a->text() + (a->isEnabled() ? "" : " (grey)"));
    }
    EXPECT_EQ(items, (QStringList{"Add", "Edit (grey)", "Delete (grey)", "-", "Disable All",
                                  "Search (grey)"}));
    QStringList adds;
    for (QAction* a : menu->actions().front()->menu()->actions()) adds << a->text();
    EXPECT_EQ(adds, (QStringList{"Game Genie", "Pro-Action Replay"}));
}

TEST(CheatDialogs, FoundCheatsShowInTheTreeWhileTheSearchIsOpen) {
    test::TestApplication();
    SearchRig rig;
    AppendCheat(rig.list, *ParseCheat("0300-09,Lives", "", ""));
    rig.Open();
    CheatsDialog dialog(rig.list);
    rig.window->editItem = [](CheatEntry& e) {
        e.name = "Counter";
        return true;
    };
    rig.window->AddFoundCheat();
    EXPECT_EQ(TreeText(*dialog.model()),
              "[ ] Lives\n"
              "[x] Search\n"
              "  [x] 0000-00 Counter\n");
    rig.window->close();
    EXPECT_EQ(TreeText(*dialog.model()), "[ ] Lives\n");
}

}  // namespace
}  // namespace quil
