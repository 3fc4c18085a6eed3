#include "desktop/netplay/kaillera_dialog.h"

#include <QDesktopServices>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "desktop/dialogs/link_text.h"
#include "desktop/ui_text.h"
#include "netplay/netplay_games.h"

namespace quil {

KailleraDialog::KailleraDialog(std::string& romFolder, std::filesystem::path home, QWidget* parent)
    : QDialog(parent), romFolder_(romFolder), home_(std::move(home)) {
    setWindowTitle(UiString("quil.kaillera.title", "Kaillera"));
    auto* layout = new QVBoxLayout(this);
    auto* info = new QLabel(UiString(
        "quil.kaillera.info",
        "Read the Quil kaillera help <a href=\"docs\">documentation</a> before playing<br><br>"
        "Also visit the Quil <a href=\"home\">homepage</a> for kaillera guides and what games "
        "are popular on kaillera"));
    info->setWordWrap(true);
    info->setTextFormat(Qt::RichText);
    connect(info, &QLabel::linkActivated, this, [this](const QString& link) {
        const OpenUrlFn openUrl = [](const QUrl& url) { return QDesktopServices::openUrl(url); };
        if (link == "docs") {
            OpenManual(openUrl, home_, "using");
        } else {
            openUrl(QUrl(QString::fromLatin1(kHomepageUrl)));
        }
    });
    layout->addWidget(info);
    layout->addWidget(new QLabel(UiString("quil.kaillera.folder", "ROM Directory for Kaillera:")));
    auto* row = new QHBoxLayout;
    folder_ = new QLineEdit(QString::fromStdString(romFolder_));
    folder_->setReadOnly(true);
    auto* browse = new QPushButton("...");
    row->addWidget(folder_, 1);
    row->addWidget(browse);
    layout->addLayout(row);
    auto* buttons = new QDialogButtonBox;
    start_ =
        buttons->addButton(UiString("quil.kaillera.start", "Start"), QDialogButtonBox::AcceptRole);
    refresh_ = buttons->addButton(UiString("quil.kaillera.refresh", "Refresh"),
                                  QDialogButtonBox::ActionRole);
    buttons->addButton(QDialogButtonBox::Cancel);
    layout->addWidget(buttons);

    // Every opening rebuilds the list: the cache is dropped first.
    netplay::DeleteGameListCache(home_);
    refresh_->setVisible(netplay::GameListCacheExists(home_));

    connect(browse, &QPushButton::clicked, this, [this] {
        const QString chosen = QFileDialog::getExistingDirectory(
            this, UiString("quil.kaillera.title", "Kaillera"), folder_->text());
        if (!chosen.isEmpty()) ChooseFolder(chosen);
    });
    connect(refresh_, &QPushButton::clicked, this, [this] { Rebuild(); });
    connect(start_, &QPushButton::clicked, this, [this] { Start(); });
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

void KailleraDialog::ChooseFolder(const QString& folder) {
    romFolder_ = folder.toStdString();
    folder_->setText(folder);
    Rebuild();
}

void KailleraDialog::Rebuild() {
    netplay::DeleteGameListCache(home_);
    bool hasGames = false;
    list_ = netplay::BuildGameList(romFolder_, home_, hasGames);
    refresh_->setVisible(netplay::GameListCacheExists(home_));
}

void KailleraDialog::Start() {
    auto refuse = [this](const QString& text) {
        QMessageBox box(QMessageBox::Critical, "Quil", text, QMessageBox::Ok, this);
        box.exec();
    };
    if (romFolder_.empty()) {
        refuse(UiString("quil.kaillera.nofolder", "Please select a ROM path before continuing"));
        return;
    }
    bool hasGames = false;
    list_ = netplay::BuildGameList(romFolder_, home_, hasGames);
    refresh_->setVisible(netplay::GameListCacheExists(home_));
    if (!hasGames) {
        refuse(UiString("quil.kaillera.nofiles", "No files were found in the netplay roms folder"));
        return;
    }
    accept();
}

}  // namespace quil
