#include "desktop/browser/rom_browser.h"

#include <QAction>
#include <QHeaderView>
#include <QKeyEvent>
#include <QListView>
#include <QMenu>
#include <QPointer>
#include <QStackedLayout>
#include <QTreeView>
#include <algorithm>
#include <system_error>

#include "desktop/browser/artwork_picture.h"
#include "desktop/browser/browser_model.h"
#include "desktop/browser/tile_delegate.h"
#include "desktop/ui_text.h"
#include "shell/menu_table.h"

namespace quil {
namespace {

namespace fs = std::filesystem;

constexpr int kNameColumnWidth = 290;
constexpr int kSizeColumnWidth = 64;
constexpr int kNumberColumnWidth = 75;

void SetUpView(QAbstractItemView* view) {
    view->setSelectionMode(QAbstractItemView::SingleSelection);
    view->setSelectionBehavior(QAbstractItemView::SelectRows);
    view->setEditTriggers(QAbstractItemView::NoEditTriggers);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setFrameShape(QFrame::StyledPanel);
}

}  // namespace

RomBrowser::RomBrowser(Settings& settings, fs::path home, RomBrowserHost host, QWidget* parent)
    : QWidget(parent),
      settings_(settings),
      home_(std::move(home)),
      host_(std::move(host)),
      artwork_(ArtworkFolder(home_)) {
    model_ = new BrowserModel(this);
    model_->SetArtworkLoader([this](const std::string& text) -> std::optional<QPixmap> {
        const auto file = artwork_.Find(text);
        if (!file) return std::nullopt;
        return LoadArtwork(QString::fromStdString(file->string()));
    });

    report_ = new QTreeView(this);
    SetUpView(report_);
    report_->setModel(model_);
    report_->setRootIsDecorated(false);
    report_->setUniformRowHeights(true);
    report_->setItemsExpandable(false);
    report_->setAllColumnsShowFocus(true);
    report_->setIconSize(QSize(16, 16));
    QHeaderView* header = report_->header();
    header->setSectionsClickable(true);
    header->setSectionsMovable(false);
    header->setStretchLastSection(false);
    header->setSortIndicatorShown(true);
    report_->setColumnWidth(0, kNameColumnWidth);
    report_->setColumnWidth(1, kSizeColumnWidth);
    report_->setColumnWidth(2, kNumberColumnWidth);
    report_->setColumnWidth(3, kNumberColumnWidth);
    connect(header, &QHeaderView::sectionClicked, this,
            [this](int column) { ClickColumn(column); });

    tiles_ = new QListView(this);
    SetUpView(tiles_);
    tiles_->setModel(model_);
    tiles_->setViewMode(QListView::IconMode);
    tiles_->setMovement(QListView::Static);
    tiles_->setResizeMode(QListView::Adjust);
    tiles_->setFlow(QListView::LeftToRight);
    tiles_->setWrapping(true);
    tiles_->setUniformItemSizes(true);
    tiles_->setGridSize(QSize(kTileWidth, kTileHeight));
    tiles_->setSpacing(0);
    tiles_->setItemDelegate(new TileDelegate(*model_, tiles_));

    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(report_), static_cast<QAbstractItemView*>(tiles_)}) {
        view->installEventFilter(this);
        connect(view, &QAbstractItemView::doubleClicked, this,
                [this](const QModelIndex& index) { ActivateRow(index.row()); });
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& at) { ShowContextMenu(view, at); });
    }

    stack_ = new QStackedLayout(this);
    stack_->setContentsMargins(0, 0, 0, 0);
    stack_->addWidget(report_);
    stack_->addWidget(tiles_);
    sortColumn_ = static_cast<BrowserSort>(OptionField(settings_.options2, kOptionBrowserSort));
    SetView(static_cast<BrowserView>(OptionField(settings_.options2, kOptionBrowserView)));
}

RomBrowser::~RomBrowser() {
    cancel_ = true;
    if (scanThread_.joinable()) scanThread_.join();
}

void RomBrowser::SetView(BrowserView view) {
    view_ = view == kBrowserArtwork ? kBrowserArtwork : kBrowserSmallIcon;
    stack_->setCurrentWidget(view_ == kBrowserArtwork ? static_cast<QWidget*>(tiles_) : report_);
    // Tiles are always in name order.
    const BrowserSort column = view_ == kBrowserArtwork ? kSortName : sortColumn_;
    direction_ = 1;
    model_->Sort(column, direction_);
    report_->header()->setSortIndicator(column, Qt::AscendingOrder);
}

QAbstractItemView* RomBrowser::list() const {
    return view_ == kBrowserArtwork ? static_cast<QAbstractItemView*>(tiles_) : report_;
}

bool RomBrowser::empty() const {
    return model_->rowCount() == 0;
}

int RomBrowser::selectedRow() const {
    const QModelIndex current = list()->currentIndex();
    return current.isValid() ? current.row() : -1;
}

void RomBrowser::FocusList() {
    list()->setFocus(Qt::OtherFocusReason);
}

std::string RomBrowser::ItemPath(int row) const {
    const BrowserEntry* e = model_->Entry(row);
    return e ? BrowserItemPath(listedFolder_, e->text) : std::string();
}

void RomBrowser::StartScan() {
    if (scanThread_.joinable()) {
        cancel_ = true;
        scanThread_.join();
    }
    cancel_ = false;
    scanning_ = true;
    const uint64_t generation = ++generation_;
    const std::string folder = settings_.browserFolder;
    const BrowserSort column = view_ == kBrowserArtwork ? kSortName : sortColumn_;
    if (host_.setStatus) {
        host_.setStatus(UiString("quil.status.searching", "Searching...") + " " +
                        QString::fromStdString(folder));
    }
    if (host_.setRefreshEnabled) host_.setRefreshEnabled(false);
    model_->Clear();
    artwork_.Forget();
    report_->setEnabled(false);
    tiles_->setEnabled(false);

    const fs::path cacheFile = BrowserCachePath(home_);
    const QString sorting = UiString("quil.status.sorting", "Sorting...");
    listedFolder_ = folder;
    scanThread_ = std::thread([this, generation, folder, column, cacheFile, sorting] {
        BrowserListing listing = host_.listFolder ? host_.listFolder(cacheFile, folder, &cancel_)
                                                  : ListBrowserFolder(cacheFile, folder, &cancel_);
        if (cancel_) return;
        // The window outlives this thread (its destructor joins it), so posting to it is safe.
        QMetaObject::invokeMethod(
            this,
            [this, generation, sorting] {
                if (generation == generation_ && host_.setStatus) host_.setStatus(sorting);
            },
            Qt::QueuedConnection);
        SortBrowserEntries(listing.entries, column, 1);
        QMetaObject::invokeMethod(
            this,
            [this, generation, entries = std::move(listing.entries), column]() mutable {
                FinishScan(generation, std::move(entries), column);
            },
            Qt::QueuedConnection);
    });
}

void RomBrowser::FinishScan(uint64_t generation, std::vector<BrowserEntry> entries,
                            BrowserSort column) {
    if (generation != generation_) return;
    if (scanThread_.joinable()) scanThread_.join();
    scanning_ = false;
    direction_ = 1;
    model_->SetEntries(std::move(entries));
    report_->header()->setSortIndicator(column, Qt::AscendingOrder);
    if (host_.setStatus) host_.setStatus(QString::fromStdString(listedFolder_));
    SelectRow(0);
    // The game opened last is selected when it is in this folder.
    if (!settings_.recentFiles.empty()) {
        const std::string& last = settings_.recentFiles.front();
        const size_t slash = last.rfind('/');
        const int row =
            model_->FindText(slash == std::string::npos ? last : last.substr(slash + 1));
        if (row >= 0) {
            SelectRow(row);
            list()->scrollTo(model_->index(row, 0));
        }
    }
    report_->setEnabled(true);
    tiles_->setEnabled(true);
    if (isVisible()) FocusList();
    if (host_.setRefreshEnabled) host_.setRefreshEnabled(true);
    emit scanFinished();
}

void RomBrowser::SelectRow(int row) {
    if (row < 0 || row >= model_->rowCount()) return;
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(report_), static_cast<QAbstractItemView*>(tiles_)}) {
        view->setCurrentIndex(model_->index(row, 0));
    }
}

void RomBrowser::ActivateRow(int row) {
    const BrowserEntry* e = model_->Entry(row);
    if (!e || scanning_) return;
    if (e->folder) {
        settings_.browserFolder = BrowserFolderOf(listedFolder_, e->text);
        if (host_.postCommand) host_.postCommand(kCmdRefreshDirectory, 0);
        return;
    }
    if (host_.openFile) host_.openFile(QString::fromStdString(ItemPath(row)));
}

void RomBrowser::ClickColumn(int column) {
    if (column < 0 || column > 3 || view_ == kBrowserArtwork) return;
    const auto clicked = static_cast<BrowserSort>(column);
    if (clicked == sortColumn_) {
        direction_ = -direction_;
    } else {
        direction_ = 1;
        sortColumn_ = clicked;
    }
    const int row = selectedRow();
    const BrowserEntry* current = model_->Entry(row);
    const std::string currentText = current ? current->text : std::string();
    model_->Sort(sortColumn_, direction_);
    report_->header()->setSortIndicator(column,
                                        direction_ > 0 ? Qt::AscendingOrder : Qt::DescendingOrder);
    if (current) SelectRow(model_->FindText(currentText));
    settings_.options2 = WithOptionField(settings_.options2, kOptionBrowserSort, sortColumn_);
}

std::unique_ptr<QMenu> RomBrowser::ContextMenu(int row) {
    auto menu = std::make_unique<QMenu>(this);
    const BrowserEntry* e = model_->Entry(row);
    const bool cartridge = e && !e->folder && IsCartridgeFileName(e->text);
    const auto add = [&menu](int id, const char* key, const char* english, bool enabled) {
        QAction* a = menu->addAction(UiString(key, english));
        a->setData(id);
        a->setEnabled(enabled);
    };
    add(kBrowserOpen, "quil.file.open", "Open", e != nullptr);
    add(kBrowserCheats, "quil.options.cheats", "Cheats...", cartridge);
    add(kBrowserRomInfo, "quil.file.info", "Rom Info...", cartridge);
    add(kBrowserChangeArtwork, "quil.list.changeartwork", "Change Artwork",
        cartridge && view_ == kBrowserArtwork);
    menu->addSeparator();
    add(kBrowserChangeDirectory, "quil.file.changedirectory", "Change Directory ", true);
    add(kBrowserRefresh, "quil.list.refresh", "Refresh", true);
    return menu;
}

void RomBrowser::ShowContextMenu(QAbstractItemView* view, const QPoint& at) {
    const QModelIndex hit = view->indexAt(at);
    const int row = hit.isValid() ? hit.row() : -1;
    if (row >= 0) SelectRow(row);
    const auto menu = ContextMenu(row);
    QPointer<RomBrowser> self(this);
    QAction* chosen = menu->exec(view->viewport()->mapToGlobal(at));
    if (!self || !chosen) return;
    RunContextCommand(chosen->data().toInt(), row);
}

void RomBrowser::RunContextCommand(int id, int row) {
    switch (id) {
        case kBrowserOpen:
            // A folder opens as it does on double-click; a cartridge is opened and started.
            ActivateRow(row);
            return;
        case kBrowserCheats:
        case kBrowserRomInfo: {
            const BrowserEntry* e = model_->Entry(row);
            if (!e || e->folder || !IsCartridgeFileName(e->text)) return;
            const QString path = QString::fromStdString(ItemPath(row));
            const auto& action = id == kBrowserCheats ? host_.cheats : host_.romInfo;
            if (action) action(path);
            return;
        }
        case kBrowserChangeArtwork:
            ChangeArtwork(row);
            return;
        case kBrowserChangeDirectory:
            if (host_.postCommand) host_.postCommand(kCmdChangeDirectory, 0);
            return;
        case kBrowserRefresh:
            if (host_.postCommand) host_.postCommand(kCmdRefreshDirectory, 0);
            return;
        default:
            return;
    }
}

void RomBrowser::ChangeArtwork(int row) {
    const BrowserEntry* e = model_->Entry(row);
    if (!e || e->folder || !host_.chooseArtwork) return;
    const QString chosen = host_.chooseArtwork();
    if (chosen.isEmpty()) return;
    // The picture keeps its own name; a picture of that name is replaced.
    const fs::path source = chosen.toStdString();
    const fs::path folder = ArtworkFolder(home_);
    std::error_code ec;
    fs::create_directories(folder, ec);
    const bool copied = fs::is_regular_file(source, ec) &&
                        fs::copy_file(source, folder / source.filename(),
                                      fs::copy_options::overwrite_existing, ec) &&
                        !ec;
    if (!copied) {
        if (host_.artworkCopyFailed) host_.artworkCopyFailed();
        return;
    }
    artwork_.Forget();
    model_->ForgetArtwork(row);
    tiles_->viewport()->update();
}

void RomBrowser::LayoutColumns() {
    // The name takes what the other three columns leave, up to 400 pixels (never so little
    // that the names vanish).
    report_->setColumnWidth(0, std::clamp(width() - 250, 120, 400));
}

void RomBrowser::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    LayoutColumns();
}

void RomBrowser::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // The column headers follow the language in use.
    model_->RetranslateHeaders();
    LayoutColumns();
}

bool RomBrowser::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::KeyPress && (watched == report_ || watched == tiles_)) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            ActivateRow(selectedRow());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

}  // namespace quil
