#include "desktop/dialogs/settings_dialog.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>
#include <algorithm>

#include "desktop/dialogs/language_list.h"
#include "desktop/ui_text.h"
#include "platform/home_folder.h"

namespace quil {

namespace {

QString DefaultChooseFolder(QWidget* parent, const QString& start) {
    return QFileDialog::getExistingDirectory(parent, QString(), start, QFileDialog::ShowDirsOnly);
}

}  // namespace

QWidget* SettingsDialog::NewFolderGroup(const QString& title, const QString& relativeText,
                                        const QString& absoluteText, const char* relativeDefault,
                                        std::string& setting, FolderRow& row) {
    auto* group = new QGroupBox(title, this);
    auto* layout = new QVBoxLayout(group);
    row.relative = new QRadioButton(relativeText, group);
    row.absolute = new QRadioButton(absoluteText, group);
    row.field = new QLineEdit(QString::fromStdString(setting), group);
    row.choose = new QPushButton("...", group);
    row.choose->setFixedWidth(32);
    layout->addWidget(row.relative);
    layout->addWidget(row.absolute);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->addWidget(row.field, 1);
    fieldRow->addWidget(row.choose);
    layout->addLayout(fieldRow);

    const bool relative = IsRelativeSettingPath(setting);
    (relative ? row.relative : row.absolute)->setChecked(true);
    row.field->setEnabled(!relative);
    row.choose->setEnabled(!relative);
    FolderRow* r = &row;
    connect(row.relative, &QRadioButton::clicked, this, [r, relativeDefault] {
        r->field->setEnabled(false);
        r->choose->setEnabled(false);
        r->field->setText(QString::fromLatin1(relativeDefault));
    });
    connect(row.absolute, &QRadioButton::clicked, this, [r] {
        r->field->setEnabled(true);
        r->choose->setEnabled(true);
    });
    connect(row.choose, &QPushButton::clicked, this, [this, r, &setting] {
        const QString start =
            QString::fromStdString(ResolveSettingFolder(host_.home, setting).string());
        const QString chosen = host_.chooseFolder ? host_.chooseFolder(this, start) : QString();
        // The choice is kept at once, even when the dialog is then cancelled.
        if (!chosen.isEmpty()) setting = chosen.toStdString();
        r->field->setText(QString::fromStdString(setting));
    });
    return group;
}

SettingsDialog::SettingsDialog(Settings& settings, SettingsDialogHost host, QWidget* parent)
    : QDialog(parent), settings_(settings), host_(std::move(host)) {
    if (!host_.chooseFolder) host_.chooseFolder = DefaultChooseFolder;
    setWindowTitle(UiString("quil.settings.title", "Settings"));
    setModal(true);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(NewFolderGroup(
        UiString("quil.settings.savepath", "Save Path"),
        UiString("quil.settings.autosavepath", "Store saves in subfolder of program"),
        UiString("quil.settings.customsavepath", "Store saves in the following location:"),
        ".\\saves", settings_.savesFolder, saves_));
    layout->addWidget(NewFolderGroup(
        UiString("quil.settings.screenshotspath", "Screenshots Path"),
        UiString("quil.settings.autoscreenshotspath", "Store screenshots in subfolder of program"),
        UiString("quil.settings.customscreenshotspath",
                 "Store screenshots in the following location:"),
        ".\\screenshots", settings_.screenshotsFolder, screenshots_));

    auto* lists = new QFormLayout;
    browser_ = new QComboBox(this);
    browser_->addItems({UiString("quil.settings.browser.none", "Do not show"),
                        UiString("quil.settings.browser.icon", "Small Icon"),
                        UiString("quil.settings.browser.artwork", "Artwork")});
    browser_->setCurrentIndex(
        static_cast<int>(OptionField(settings_.options2, kOptionBrowserView)));
    lists->addRow(UiString("quil.settings.rombrowser", "Rom Browser"), browser_);
    language_ = new QComboBox(this);
    FillLanguageList(*language_, settings_.language);
    lists->addRow(UiString("quil.settings.language", "Language"), language_);
    layout->addLayout(lists);

    auto box = [this, layout](const char* key, const char* english, bool checked) {
        auto* check = new QCheckBox(UiString(key, english), this);
        check->setChecked(checked);
        layout->addWidget(check);
        return check;
    };
    const uint32_t o = settings_.options2;
    askIps_ = box("quil.settings.ips", "Ask before using IPS files on rom load",
                  !(o & kOptionIpsWithoutAsking));
    sleep_ = box("quil.settings.sleep", "Sleep while emulator is in background",
                 (o & kOptionSleepInBackground) != 0);
    associate_ =
        box("quil.settings.associate", "Associate .NES files with QUIL", IsAssociated(host_.xdg));
    startup_ = box("quil.settings.showstartup", "Show startup dialog",
                   (o & kOptionShowStartupDialog) != 0);
    versionCheck_ =
        box("quil.settings.checkversion", "Check for new versions", (o & kOptionVersionCheck) != 0);

    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    TranslateOkCancel(*buttons);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // Names for tests and accessibility tools.
    saves_.relative->setObjectName("savesRelative");
    saves_.absolute->setObjectName("savesAbsolute");
    saves_.field->setObjectName("savesField");
    saves_.choose->setObjectName("savesChoose");
    screenshots_.relative->setObjectName("screenshotsRelative");
    screenshots_.field->setObjectName("screenshotsField");
    browser_->setObjectName("browser");
    language_->setObjectName("language");
    askIps_->setObjectName("askIps");
    sleep_->setObjectName("sleep");
    associate_->setObjectName("associate");
    startup_->setObjectName("startup");
    versionCheck_->setObjectName("versionCheck");
}

void SettingsDialog::accept() {
    Settings& s = settings_;
    s.savesFolder = saves_.field->text().toStdString();
    s.screenshotsFolder = screenshots_.field->text().toStdString();
    const auto view = static_cast<uint32_t>(std::max(0, browser_->currentIndex()));
    s.options2 = WithOptionField(s.options2, kOptionBrowserView, view);
    if (browserViewChosen) browserViewChosen(view);
    s.options2 = WithOption(s.options2, kOptionIpsWithoutAsking, !askIps_->isChecked());
    s.options2 = WithOption(s.options2, kOptionSleepInBackground, sleep_->isChecked());
    // A failed write of the association files is not reported, as before.
    SetAssociation(host_.xdg, associate_->isChecked(), host_.program);
    s.options2 = WithOption(s.options2, kOptionShowStartupDialog, startup_->isChecked());
    s.options2 = WithOption(s.options2, kOptionVersionCheck, versionCheck_->isChecked());
    StoreLanguageChoice(this, s.language, SelectedLanguageSetting(*language_), true);
    QDialog::accept();
}

}  // namespace quil
