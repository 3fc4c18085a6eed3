#include "desktop/cheats/cheat_search_window.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>
#include <mutex>

#include "cheats/found_cheats.h"
#include "desktop/cheats/cheat_search_models.h"
#include "desktop/cheats/edit_item_dialog.h"
#include "desktop/ui_text.h"
#include "platform/home_folder.h"
#include "shell/game_session.h"
#include "shell/settings.h"

namespace quil {
namespace {

QPointer<CheatSearchWindow> openWindow;

// The clipboard text of Copy holds at most this many characters.
constexpr qsizetype kCopyLimit = 4096;

QTableView* MakeList(QAbstractItemModel* model, std::initializer_list<int> widths) {
    auto* view = new QTableView;
    view->setModel(model);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setShowGrid(true);
    view->verticalHeader()->hide();
    view->verticalHeader()->setDefaultSectionSize(view->fontMetrics().height() + 4);
    view->horizontalHeader()->setStretchLastSection(true);
    int column = 0;
    for (const int width : widths) view->setColumnWidth(column++, width);
    return view;
}

}  // namespace

CheatSearchWindow::CheatSearchWindow(CheatSearchHost host, QWidget* parent)
    : QWidget(parent, Qt::Window | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                          Qt::WindowCloseButtonHint),
      host_(std::move(host)) {
    setWindowTitle(UiString("quil.search.title", "Cheat Search"));
    editItem = [this](CheatEntry& entry) { return EditFoundCheat(this, entry); };

    // Found cheats of an earlier window are dropped; those of its work file come back.
    if (host_.list) RemoveCheatsOfKind(*host_.list, kCheatFound);
    ClearSearch(search_);
    tabs_ = new QTabWidget;
    tabs_->addTab(BuildSearchPage(), UiString("quil.search.search.tab", " Search "));
    tabs_->addTab(BuildChangesPage(), UiString("quil.search.changes.tab", " Changes "));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(tabs_);
    resize(385, 345);

    if (host_.list) {
        for (CheatEntry& entry : ReadCheatWorkFile(CheatWorkFilePath(host_.home))) {
            AppendCheat(*host_.list, std::move(entry));
        }
    }
    RefreshChanges();
    if (!openWindow) openWindow = this;
}

CheatSearchWindow::~CheatSearchWindow() {
    Finish();
}

QWidget* CheatSearchWindow::BuildSearchPage() {
    auto* page = new QWidget;
    all_ = new QRadioButton(UiString("quil.search.all", "Search all addresses"));
    inResults_ = new QRadioButton(
        UiString("quil.search.inresults", "Search addresses in results where value has:"));
    all_->setChecked(true);
    comparison_ = new QComboBox;
    comparison_->addItems({UiString("quil.search.changed", "changed"),
                           UiString("quil.search.notchanged", "not changed"),
                           UiString("quil.search.decreased", "decreased"),
                           UiString("quil.search.increased", "increased")});
    comparison_->setEnabled(false);
    connect(inResults_, &QRadioButton::toggled, comparison_, &QComboBox::setEnabled);
    value_ = new QLineEdit;
    value_->setMaxLength(10);
    searchButton_ = new QPushButton(UiString("quil.search.button", "Search"));
    connect(searchButton_, &QPushButton::clicked, this, &CheatSearchWindow::Search);
    connect(value_, &QLineEdit::returnPressed, this, &CheatSearchWindow::Search);

    resultsModel_ = new SearchResultsModel(search_, this);
    results_ = MakeList(resultsModel_, {80, 85, 85});
    connect(results_, &QTableView::doubleClicked, this,
            [this](const QModelIndex& index) { MakeCheatFromResult(index.row()); });

    auto* compareRow = new QHBoxLayout;
    compareRow->addSpacing(16);
    compareRow->addWidget(comparison_, 1);
    auto* valueRow = new QHBoxLayout;
    valueRow->addWidget(new QLabel(UiString("quil.search.value", "Value:")));
    valueRow->addWidget(value_, 1);
    valueRow->addWidget(searchButton_);
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(all_);
    layout->addWidget(inResults_);
    layout->addLayout(compareRow);
    layout->addLayout(valueRow);
    layout->addWidget(results_, 1);
    return page;
}

QWidget* CheatSearchWindow::BuildChangesPage() {
    auto* page = new QWidget;
    changesModel_ = new FoundCheatsModel(this);
    changes_ = MakeList(changesModel_, {75, 75, 75, 125});
    changes_->setSelectionMode(QAbstractItemView::ExtendedSelection);
    changes_->setContextMenuPolicy(Qt::CustomContextMenu);
    changes_->installEventFilter(this);
    connect(changes_, &QTableView::customContextMenuRequested, this,
            &CheatSearchWindow::ShowChangesMenu);
    connect(changes_, &QTableView::doubleClicked, this, [this] { EditSelectedCheat(); });
    auto* layout = new QVBoxLayout(page);
    layout->addWidget(changes_);
    return page;
}

void CheatSearchWindow::Search() {
    const auto mode = all_->isChecked()
                          ? SearchMode::kAll
                          : static_cast<SearchMode>(1 + std::max(0, comparison_->currentIndex()));
    const auto value = ParseSearchValue(value_->text().toStdString());
    std::array<uint8_t, kSearchRamSize> ram{};
    if (host_.readRam) host_.readRam(ram);
    RunSearch(search_, ram, mode, value);
    resultsModel_->Reload();
    if (mode == SearchMode::kAll) {
        // Ready for the next comparison.
        inResults_->setChecked(true);
        value_->clear();
    }
}

void CheatSearchWindow::MakeCheatFromResult(int row) {
    if (row < 0 || static_cast<size_t>(row) >= search_.results.size() || !host_.list) return;
    const uint16_t address = search_.results[static_cast<size_t>(row)];
    CheatEntry entry = NewFoundCheat(address, search_.current[address], "");
    if (!editItem(entry)) return;  // the unnamed cheat is simply dropped
    AppendCheat(*host_.list, std::move(entry));
    RefreshChanges();
    tabs_->setCurrentIndex(1);
}

void CheatSearchWindow::AddFoundCheat() {
    if (!host_.list) return;
    CheatEntry entry = NewFoundCheat(0, 0, "");
    if (!editItem(entry)) return;
    AppendCheat(*host_.list, std::move(entry));
    RefreshChanges();
}

std::vector<int> CheatSearchWindow::SelectedChangeRows() const {
    std::vector<int> rows;
    for (const QModelIndex& index : changes_->selectionModel()->selectedRows()) {
        rows.push_back(index.row());
    }
    std::sort(rows.begin(), rows.end());
    return rows;
}

void CheatSearchWindow::EditSelectedCheat() {
    const std::vector<int> rows = SelectedChangeRows();
    if (rows.empty() || !host_.list) return;
    const FoundCheatRow& row = changesModel_->rows()[static_cast<size_t>(rows.front())];
    auto* cheat = const_cast<CheatEntry*>(row.cheat);
    CheatEntry edited = NewFoundCheat(row.address, row.value, row.name.toStdString());
    edited.enabled = 1;
    if (!editItem(edited)) return;
    // The cheat may have gone meanwhile; replacing checks that it is still listed.
    ReplaceCheat(*host_.list, cheat, std::move(edited));
    RefreshChanges();
}

void CheatSearchWindow::DeleteSelectedCheats() {
    if (!host_.list) return;
    for (const int row : SelectedChangeRows()) {
        RemoveCheat(*host_.list, changesModel_->rows()[static_cast<size_t>(row)].cheat);
    }
    RefreshChanges();
}

void CheatSearchWindow::CopySelectedCheats() {
    QString text;
    for (const int row : SelectedChangeRows()) {
        const FoundCheatRow& r = changesModel_->rows()[static_cast<size_t>(row)];
        const QString line = AddressCell(r.address) + "-" + HexCell(r.value) + "," + r.name + "\n";
        if (text.size() + line.size() > kCopyLimit) break;
        text += line;
    }
    if (!text.isEmpty()) QGuiApplication::clipboard()->setText(text);
}

void CheatSearchWindow::RefreshChanges() {
    if (!host_.list) return;
    changesModel_->Reload(*host_.list);
    WriteCheatWorkFile(CheatWorkFilePath(host_.home), FoundCheatLines(*host_.list));
    emit foundCheatsChanged();
}

void CheatSearchWindow::ShowChangesMenu(const QPoint& at) {
    const bool selected = !SelectedChangeRows().empty();
    QMenu menu(this);
    menu.addAction(UiString("quil.search.add", "Add"), this, &CheatSearchWindow::AddFoundCheat);
    menu.addAction(UiString("quil.search.edit", "Edit"), this,
                   &CheatSearchWindow::EditSelectedCheat)
        ->setEnabled(selected);
    menu.addAction(UiString("quil.search.delete", "Delete"), this,
                   &CheatSearchWindow::DeleteSelectedCheats)
        ->setEnabled(selected);
    menu.addSeparator();
    menu.addAction(UiString("quil.search.copy", "Copy"), this,
                   &CheatSearchWindow::CopySelectedCheats);
    menu.exec(changes_->viewport()->mapToGlobal(at));
}

bool CheatSearchWindow::eventFilter(QObject* watched, QEvent* event) {
    if (watched == changes_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Delete) {
            DeleteSelectedCheats();
            return true;
        }
        if (key->matches(QKeySequence::Copy)) {
            CopySelectedCheats();
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

void CheatSearchWindow::closeEvent(QCloseEvent* event) {
    Finish();
    event->accept();
}

void CheatSearchWindow::Finish() {
    if (finished_) return;
    finished_ = true;
    if (host_.list) RemoveCheatsOfKind(*host_.list, kCheatFound);
    if (isVisible()) {
        const QRect r = frameGeometry();
        SaveWindowRect(SettingsFilePath(host_.home), "Search",
                       WindowRect{r.left(), r.top(), r.left() + r.width(), r.top() + r.height()});
    }
    std::error_code ec;
    std::filesystem::remove(CheatWorkFilePath(host_.home), ec);
    emit foundCheatsChanged();
}

void OpenCheatSearch(GameSession& session) {
    if (openWindow) {
        openWindow->show();
        openWindow->raise();
        openWindow->activateWindow();
        return;
    }
    CheatSearchHost host;
    host.list = &session.cheats();
    host.home = session.home();
    host.readRam = [&session](std::span<uint8_t, kSearchRamSize> out) {
        // Between frames: the emulation thread holds the lock while it runs one.
        std::unique_lock<std::mutex> lock(session.thread().emulationLock(), std::defer_lock);
        if (session.gameRunning()) lock.lock();
        const auto& ram = session.console().ram;
        std::copy(ram.begin(), ram.begin() + kSearchRamSize, out.begin());
    };
    auto* window = new CheatSearchWindow(std::move(host));
    window->setAttribute(Qt::WA_DeleteOnClose);
    if (const auto saved = LoadWindowRect(SettingsFilePath(session.home()), "Search")) {
        window->move(saved->left, saved->top);
    } else if (const QScreen* screen = QGuiApplication::primaryScreen()) {
        const QRect area = screen->availableGeometry();
        window->move(area.center() - QPoint(window->width() / 2, window->height() / 2));
    }
    window->show();
}

CheatSearchWindow* OpenCheatSearchWindow() {
    return openWindow.data();
}

void CloseCheatSearch() {
    if (openWindow) openWindow->close();
}

}  // namespace quil
