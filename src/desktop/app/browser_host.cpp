// The main window's side of the ROM browser: showing it in place of the picture, the directory
// commands (Change Directory, Refresh Directory, the recent folders) and the browser's requests
// (open a game, its cheats or its information).
#include <QFileDialog>
#include <QLayout>
#include <QMenu>
#include <QMessageBox>
#include <QStandardPaths>
#include <filesystem>

#include "desktop/app/main_window.h"
#include "desktop/browser/rom_browser.h"
#include "desktop/ui_text.h"
#include "platform/home_folder.h"
#include "shell/browser_scan.h"
#include "shell/menu_table.h"
#include "shell/recent_list.h"

namespace quil {
namespace {

namespace fs = std::filesystem;

constexpr int kBrowserMinimumWidth = 256;
constexpr int kBrowserMinimumHeight = 160;

BrowserView ViewSetting(const Settings& s) {
    return static_cast<BrowserView>(OptionField(s.options2, kOptionBrowserView));
}

}  // namespace

void MainWindow::CreateBrowser() {
    RomBrowserHost host;
    host.openFile = [this](const QString& path) { OpenFile(path); };
    host.cheats = [this](const QString& path) { BrowserCheats(path); };
    host.romInfo = [this](const QString& path) { BrowserRomInfo(path); };
    host.postCommand = [this](int id, intptr_t lParam) { PostCommand(id, lParam); };
    host.setRefreshEnabled = [this](bool on) {
        menu_->SetEnabled(kCmdRefreshDirectory, on && directoryItemsEnabled_);
    };
    host.setStatus = [this](const QString& text) { SetStatusField(0, text); };
    host.chooseArtwork = [this]() -> QString {
        if (chooseArtwork) return chooseArtwork();
        FileDialogRequest r;
        r.filterName = "Jpeg Image (*.jpg)";
        r.patterns = "*.jpg";
        r.folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
        return chooseFile ? chooseFile(r) : QString();
    };
    host.artworkCopyFailed = [this] {
        QMessageBox box(QMessageBox::Critical, "Quil", kArtworkCopyFailed, QMessageBox::Ok, this);
        box.exec();
    };
    browser_ = new RomBrowser(session_.settings, session_.home(), std::move(host), centralWidget());
    browser_->hide();
    centralWidget()->layout()->addWidget(browser_);
    chooseFolder = [this](const QString& start) {
        return QFileDialog::getExistingDirectory(
            this, UiString("quil.file.changedirectory", "Change Directory"), start,
            QFileDialog::ShowDirsOnly);
    };
    RebuildRecentMenus();
}

void MainWindow::StartBrowser() {
    if (ViewSetting(session_.settings) == kBrowserHidden) {
        SetDirectoryItemsEnabled(false);
    } else {
        ShowBrowser();
    }
}

void MainWindow::ShowBrowser() {
    const BrowserView view = ViewSetting(session_.settings);
    if (!browser_ || view == kBrowserHidden || session_.gameLoaded()) return;
    SetDirectoryItemsEnabled(true);
    menu_->SetEnabled(kCmdRefreshDirectory, !browser_->scanning());
    if (browser_->view() != view) browser_->SetView(view);
    if (!browserShown_) {
        // Without a saved rectangle the browser takes the picture's place at its size (which
        // the layout may not have given the window yet right after it was first shown).
        layout()->activate();
        const QSize keep = size().expandedTo(sizeHint());
        browserShown_ = true;
        display_->hide();
        browser_->show();
        if (windowed()) {
            SetResizable(true);
            resize(keep);
            const QSize extra = frameGeometry().size() - size();
            if (const auto r = LoadWindowRect(SettingsFilePath(session_.home()), "Browser")) {
                const QSize client(r->right - r->left - extra.width(),
                                   r->bottom - r->top - extra.height());
                move(r->left, r->top);
                if (client.width() > 0 && client.height() > 0) resize(client);
            }
        }
    }
    browser_->FocusList();
    // An empty list is filled, keeping the cache; a list of a folder left meanwhile (Change
    // Directory while a game ran) is read again.
    if (!browser_->scanning()) {
        if (browser_->empty()) {
            PostCommand(kCmdRefreshDirectory, 1);
        } else if (browser_->listedFolder() != session_.settings.browserFolder) {
            PostCommand(kCmdRefreshDirectory, 0);
        }
    }
}

void MainWindow::HideBrowser() {
    SetDirectoryItemsEnabled(false);
    if (!browserShown_) return;
    browserShown_ = false;
    browser_->hide();
    display_->show();
    SetResizable(false);
    if (windowed()) ApplyWindowedSize();
}

void MainWindow::ApplyBrowserView() {
    const BrowserView view = ViewSetting(session_.settings);
    if (view == kBrowserHidden) {
        HideBrowser();
        return;
    }
    browser_->SetView(view);
    if (!session_.gameLoaded()) ShowBrowser();
}

void MainWindow::SetResizable(bool resizable) {
    // The window's size follows the picture while a game runs; the browser may take any size.
    // The maximise box is offered throughout: a window of fixed size cannot be maximised, and
    // changing the window's flags would re-create it (losing its focus and its position).
    if (resizable) {
        layout()->setSizeConstraint(QLayout::SetDefaultConstraint);
        setMinimumSize(kBrowserMinimumWidth, kBrowserMinimumHeight);
        setMaximumSize(QWIDGETSIZE_MAX, QWIDGETSIZE_MAX);
    } else if (isMaximized()) {
        showNormal();
    }
}

void MainWindow::SetDirectoryItemsEnabled(bool enabled) {
    directoryItemsEnabled_ = enabled;
    menu_->SetEnabled(kCmdChangeDirectory, enabled);
    menu_->SetEnabled(kCmdRefreshDirectory, enabled && !(browser_ && browser_->scanning()));
    for (int id = kCmdRecentDirFirst; id <= kCmdRecentDirLast; ++id) menu_->SetEnabled(id, enabled);
    if (QMenu* dirs = menu_->recentDirsMenu()) dirs->menuAction()->setEnabled(enabled);
}

void MainWindow::RebuildRecentMenus() {
    menu_->SetRecentItems(menu_->recentFilesMenu(), session_.settings.recentFiles,
                          kCmdRecentFileFirst);
    menu_->SetRecentItems(menu_->recentDirsMenu(), session_.settings.recentDirs,
                          kCmdRecentDirFirst);
    for (int id = kCmdRecentDirFirst; id <= kCmdRecentDirLast; ++id) {
        menu_->SetEnabled(id, directoryItemsEnabled_);
    }
}

void MainWindow::AddToRecentLists(const std::string& path) {
    RecordOpenedFile(session_.settings, path);
    RebuildRecentMenus();
}

void MainWindow::PostCommand(int id, intptr_t lParam) {
    QMetaObject::invokeMethod(
        this, [this, id, lParam] { HandleCommand(id, lParam); }, Qt::QueuedConnection);
}

void MainWindow::ChangeDirectoryCommand() {
    const QString start = QString::fromStdString(session_.settings.browserFolder);
    const QString chosen = chooseFolder ? chooseFolder(start) : QString();
    if (chosen.isEmpty()) return;
    std::string folder = chosen.toStdString();
    while (folder.size() > 1 && folder.back() == '/') folder.pop_back();
    session_.settings.browserFolder = folder;
    RecentAdd(session_.settings.recentDirs, folder, true);
    RebuildRecentMenus();
    if (windowed() && !session_.gameLoaded()) PostCommand(kCmdRefreshDirectory, 0);
}

void MainWindow::RefreshDirectoryCommand(intptr_t lParam) {
    if (!browserShown_ || !browser_) return;
    if (lParam == 0) {
        std::error_code ec;
        fs::remove(BrowserCachePath(session_.home()), ec);
    }
    browser_->StartScan();
}

void MainWindow::OpenRecentDir(int id) {
    const QAction* a = menu_->action(id);
    if (!a) return;
    const std::string folder = RecentMenuPath(a->text().toStdString());
    if (folder.empty()) return;
    session_.settings.browserFolder = folder;
    PostCommand(kCmdRefreshDirectory, 0);
}

void MainWindow::BrowserCheats(const QString& path) {
    if (!session_.OpenFile(path.toStdString(), /*start=*/false)) return;
    HandleCommand(kCmdCheats);
    CloseGame();
}

void MainWindow::BrowserRomInfo(const QString& path) {
    if (!session_.OpenFile(path.toStdString(), /*start=*/false)) return;
    HandleCommand(kCmdInfo);
    CloseGame();
}

}  // namespace quil
