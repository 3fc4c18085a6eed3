// File > Info, Options > Settings and Help > About: the commands that open the shell's own
// dialogs.
#include <QCoreApplication>
#include <QMenuBar>
#include <mutex>

#include "desktop/app/main_window.h"
#include "desktop/app/menu_texts.h"
#include "desktop/dialogs/info_dialogs.h"
#include "desktop/dialogs/rom_info_dialog.h"
#include "desktop/dialogs/settings_dialog.h"
#include "shell/rom_info.h"

namespace quil {

void MainWindow::InfoCommand() {
    std::vector<RomInfoRow> rows;
    {
        std::unique_lock<std::mutex> lock(session_.thread().emulationLock(), std::defer_lock);
        if (session_.gameRunning()) lock.lock();
        const CartridgeImage& cart = session_.console().cart;
        if (!cart.loaded() || cart.nsfMode) return;
        rows = RomInfoRows(cart);
    }
    NewRomInfoDialog(this, rows)->open();
}

void MainWindow::SettingsCommand() {
    SettingsDialogHost host;
    host.xdg = CurrentXdgFolders();
    host.program = QCoreApplication::applicationFilePath().toStdString();
    host.home = session_.home();
    auto* dialog = new SettingsDialog(session_.settings, host, this);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    connect(dialog, &QDialog::accepted, this, [this] {
        {
            std::unique_lock<std::mutex> lock(session_.thread().emulationLock(), std::defer_lock);
            if (session_.gameRunning()) lock.lock();
            session_.ApplySettings();  // the saves and screenshots folders
        }
        ApplyMenuTexts(*menuBar());
    });
    // The browser re-created in the chosen look (shown while no game runs), or hidden.
    dialog->browserViewChosen = [this](uint32_t) { ApplyBrowserView(); };
    dialog->open();
}

void MainWindow::AboutCommand() {
    NewAboutDialog(this, openUrl)->open();
}

}  // namespace quil
