#include "desktop/dialogs/info_dialogs.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "desktop/dialogs/language_list.h"
#include "desktop/ui_text.h"
#include "shell/version.h"

namespace quil {

namespace {

void OpenHomepage(const OpenUrlFn& openUrl) {
    if (openUrl) openUrl(QUrl(QString::fromLatin1(kHomepageUrl)));
}

QDialogButtonBox* OkCancel(QDialog* dialog, bool withCancel = true) {
    auto* buttons = new QDialogButtonBox(
        withCancel ? QDialogButtonBox::Ok | QDialogButtonBox::Cancel : QDialogButtonBox::Ok,
        dialog);
    TranslateOkCancel(*buttons);
    QObject::connect(buttons, &QDialogButtonBox::accepted, dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    return buttons;
}

QDialog* NewModalDialog(QWidget* parent, const QString& title) {
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(title);
    dialog->setModal(true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    return dialog;
}

// The word of a text that links to the home page; a translation names its own word.
QString HomepageWord() {
    return UiString("quil.link.homepage", "homepage");
}

QLabel* IconLabel(QWidget* parent) {
    auto* icon = new QLabel(parent);
    icon->setPixmap(QIcon(":/icons/quil-48.png").pixmap(48, 48));
    icon->setFixedSize(48, 48);
    icon->setObjectName("icon");
    return icon;
}

}  // namespace

QDialog* NewAboutDialog(QWidget* parent, const OpenUrlFn& openUrl) {
    QDialog* dialog = NewModalDialog(parent, UiString("quil.about.title", "About Quil"));
    auto* top = new QHBoxLayout;
    top->addWidget(IconLabel(dialog), 0, Qt::AlignTop);
    const QString description =
        UiString("quil.about.description", "Quil, an emulator of the NES and Famicom for Linux") +
        "\n" + UiString("quil.about.version", "Version %1").arg(kVersionFull) + "\n" +
        UiString("quil.about.notice", "Copyright \u00a9 the Quil developers");
    auto* about = new QLabel(description, dialog);
    about->setObjectName("description");
    about->setTextInteractionFlags(Qt::TextSelectableByMouse);
    top->addWidget(about, 1);
    auto* layout = new QVBoxLayout(dialog);
    layout->addLayout(top);
    const QString visit =
        UiString("quil.about.homepage",
                 "Visit the Quil homepage for updates, feedback, helpful information and ways to "
                 "support the project.") +
        "\n" +
        UiString("quil.about.credit",
                 "The cheat database was put together by its own author and contributors.");
    QLabel* link = NewLinkLabel(
        visit, {HomepageWord()}, [openUrl](int) { OpenHomepage(openUrl); }, dialog);
    link->setObjectName("links");
    layout->addWidget(link);
    layout->addWidget(OkCancel(dialog));
    dialog->setMinimumWidth(420);
    return dialog;
}

QDialog* NewStartupDialog(QWidget* parent, Settings& settings, const OpenUrlFn& openUrl,
                          const std::filesystem::path& home) {
    QDialog* dialog = NewModalDialog(parent, UiString("quil.startup.title", "Quil startup"));
    auto* layout = new QVBoxLayout(dialog);
    auto* welcome =
        new QLabel("<b>" + UiString("quil.startup.welcome", "Welcome to Quil") + "</b>", dialog);
    layout->addWidget(welcome);
    // Two paragraphs, each a line of the language files.
    const QString text =
        UiString("quil.startup.text",
                 "If you are a new user, read the documentation for how to get started. Existing "
                 "users, check out the revision history to learn what's new in this version of "
                 "Quil.") +
        "\n\n" +
        UiString("quil.startup.support",
                 "If you enjoy using Quil you can learn about how to support the project on the "
                 "homepage.");
    // "donation" has no word in the text; it stays in the list so that the indexes hold.
    QLabel* links = NewLinkLabel(
        text,
        {UiString("quil.startup.started", "started"), UiString("quil.startup.history", "history"),
         "donation", HomepageWord()},
        [openUrl, home](int index) {
            if (index == 0) OpenManual(openUrl, home, "using");
            if (index == 1) OpenManual(openUrl, home, "versions");
            if (index >= 2) OpenHomepage(openUrl);
        },
        dialog);
    links->setObjectName("links");
    layout->addWidget(links);
    auto* languageRow = new QHBoxLayout;
    languageRow->addWidget(new QLabel(UiString("quil.settings.language", "Language"), dialog));
    auto* languages = new QComboBox(dialog);
    languages->setObjectName("language");
    FillLanguageList(*languages, settings.language);
    languageRow->addWidget(languages, 1);
    layout->addLayout(languageRow);
    auto* dontShow =
        new QCheckBox(UiString("quil.startup.dontshow", "Do not show this dialog again"), dialog);
    dontShow->setObjectName("dontShow");
    dontShow->setChecked(!(settings.options2 & kOptionShowStartupDialog));
    layout->addWidget(dontShow);
    layout->addWidget(OkCancel(dialog));
    QObject::connect(
        dialog, &QDialog::finished, dialog, [dialog, &settings, languages, dontShow](int) {
            StoreLanguageChoice(dialog, settings.language, SelectedLanguageSetting(*languages),
                                false);
            settings.options2 =
                WithOption(settings.options2, kOptionShowStartupDialog, !dontShow->isChecked());
        });
    dialog->setMinimumWidth(440);
    return dialog;
}

QDialog* NewNewVersionDialog(QWidget* parent, uint32_t& options2, const OpenUrlFn& openUrl) {
    QDialog* dialog =
        NewModalDialog(parent, UiString("quil.newversion.title", "New version available"));
    auto* layout = new QVBoxLayout(dialog);
    const QString text = UiString(
        "quil.newversion.text",
        "A new version of Quil is available at the homepage, please visit the website to "
        "download this new version. New versions usually fix bugs and provide enhancements to "
        "the software.");
    QLabel* link = NewLinkLabel(
        text, {HomepageWord()}, [openUrl](int) { OpenHomepage(openUrl); }, dialog);
    link->setObjectName("links");
    layout->addWidget(link);
    auto* noCheck = new QCheckBox(
        UiString("quil.newversion.nocheck", "Do not check for new versions automatically"), dialog);
    noCheck->setObjectName("noCheck");
    noCheck->setChecked(!(options2 & kOptionVersionCheck));
    layout->addWidget(noCheck);
    layout->addWidget(OkCancel(dialog));
    QObject::connect(dialog, &QDialog::finished, dialog, [&options2, noCheck](int) {
        options2 = WithOption(options2, kOptionVersionCheck, !noCheck->isChecked());
    });
    dialog->setMinimumWidth(400);
    return dialog;
}

}  // namespace quil
