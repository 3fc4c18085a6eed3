// The ROM browser: while no game runs, the main window shows the browser folder's sub-folders
// and cartridge files, as a four-column list ("Small Icon") or as artwork tiles ("Artwork").
// The folder is listed on a worker thread (from browser.cache when it still fits); the list is
// disabled and Refresh Directory grayed meanwhile. Double-click or Enter opens a game or a
// folder; the context menu offers Open, Cheats..., Rom Info..., Change Artwork, Change
// Directory and Refresh.
#pragma once

#include <QWidget>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "shell/artwork_lookup.h"
#include "shell/browser_entry.h"
#include "shell/browser_scan.h"
#include "shell/settings.h"

class QListView;
class QMenu;
class QStackedLayout;
class QTreeView;
class QAbstractItemView;

namespace quil {

class BrowserModel;

// The context menu's command ids.
inline constexpr int kBrowserOpen = 40219;
inline constexpr int kBrowserCheats = 40222;
inline constexpr int kBrowserRomInfo = 40247;
inline constexpr int kBrowserChangeArtwork = 40248;
inline constexpr int kBrowserChangeDirectory = 40220;
inline constexpr int kBrowserRefresh = 40221;

inline constexpr const char* kArtworkCopyFailed =
    "Copying file to the artwork subdirectory has failed";

// What the browser asks of the window around it.
struct RomBrowserHost {
    std::function<void(const QString& path)> openFile;  // a cartridge to open and start
    std::function<void(const QString& path)> cheats;    // Cheats... for a cartridge
    std::function<void(const QString& path)> romInfo;   // Rom Info... for a cartridge
    // A main-menu command run later on the user-interface thread (Change Directory, Refresh
    // Directory with its lParam).
    std::function<void(int id, intptr_t lParam)> postCommand;
    std::function<void(bool enabled)> setRefreshEnabled;  // Refresh Directory's menu item
    std::function<void(const QString& text)> setStatus;   // status field 0
    // Change Artwork's picture dialog: the chosen file, empty when cancelled.
    std::function<QString()> chooseArtwork;
    // Shows kArtworkCopyFailed.
    std::function<void()> artworkCopyFailed;
    // Lists a folder on the scan thread; ListBrowserFolder unless replaced.
    std::function<BrowserListing(const std::filesystem::path& cacheFile, const std::string& folder,
                                 const std::atomic<bool>* cancel)>
        listFolder;
};

class RomBrowser : public QWidget {
    Q_OBJECT

public:
    RomBrowser(Settings& settings, std::filesystem::path home, RomBrowserHost host,
               QWidget* parent = nullptr);
    ~RomBrowser() override;

    // "Small Icon" or "Artwork" (the hidden mode shows as "Small Icon").
    void SetView(BrowserView view);
    BrowserView view() const { return view_; }

    // Refresh Directory: lists the browser folder on the worker thread. A scan still running
    // is cancelled first.
    void StartScan();
    bool scanning() const { return scanning_; }
    // The folder the items belong to (the last scanned one).
    const std::string& listedFolder() const { return listedFolder_; }
    bool empty() const;

    // What double-click and Enter do with a row: a folder becomes the browser folder (".." the
    // parent) and is listed; a cartridge is opened.
    void ActivateRow(int row);
    // A click on a column header: the same column again reverses the order, another one sorts
    // ascending by it and is remembered in the settings.
    void ClickColumn(int column);
    int sortDirection() const { return direction_; }

    // The context menu for a row (-1: no item hit), and what its commands do.
    std::unique_ptr<QMenu> ContextMenu(int row);
    void RunContextCommand(int id, int row);

    BrowserModel& model() const { return *model_; }
    QAbstractItemView* list() const;
    QTreeView* reportView() const { return report_; }
    QListView* tileView() const { return tiles_; }
    int selectedRow() const;
    void FocusList();

signals:
    // A scan's items are in the list (tests wait for it).
    void scanFinished();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void FinishScan(uint64_t generation, std::vector<BrowserEntry> entries, BrowserSort column);
    void ShowContextMenu(QAbstractItemView* view, const QPoint& at);
    void ChangeArtwork(int row);
    void SelectRow(int row);
    void LayoutColumns();
    std::string ItemPath(int row) const;

    Settings& settings_;
    std::filesystem::path home_;
    RomBrowserHost host_;
    BrowserModel* model_ = nullptr;
    QStackedLayout* stack_ = nullptr;
    QTreeView* report_ = nullptr;
    QListView* tiles_ = nullptr;
    BrowserView view_ = kBrowserSmallIcon;
    ArtworkIndex artwork_;
    std::string listedFolder_;  // the folder the items belong to
    BrowserSort sortColumn_ = kSortName;
    int direction_ = 1;

    std::thread scanThread_;
    std::atomic<bool> cancel_{false};
    uint64_t generation_ = 0;
    bool scanning_ = false;
};

}  // namespace quil
