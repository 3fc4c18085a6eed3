#include "desktop/dialogs/language_list.h"

#include <QComboBox>
#include <QMessageBox>

#include "desktop/ui_text.h"

namespace quil {

void FillLanguageList(QComboBox& list, const std::string& setting) {
    list.clear();
    list.addItem(QStringLiteral("English"), QString());
    list.setCurrentIndex(0);
    const QString wanted = QString::fromStdString(setting);
    for (const LanguageChoice& choice : ListLanguages()) {
        const QString file = QString::fromStdString(choice.fileName);
        list.addItem(QString::fromStdString(choice.displayName), file);
        if (!wanted.isEmpty() && file.compare(wanted, Qt::CaseInsensitive) == 0) {
            list.setCurrentIndex(list.count() - 1);
        }
    }
}

std::string SelectedLanguageSetting(const QComboBox& list) {
    return list.currentData().toString().toStdString();
}

bool NeedsRestartNotice(const std::string& oldSetting, const std::string& newSetting) {
    return !oldSetting.empty() && newSetting.empty();
}

void ShowRestartNotice(QWidget* parent) {
    QMessageBox box(QMessageBox::Warning, QStringLiteral("Quil"),
                    UiString("quil.settings.restart",
                             "Changing the language back to the default requires a restart."),
                    QMessageBox::Ok, parent);
    box.exec();
}

void StoreLanguageChoice(QWidget* parent, std::string& setting, const std::string& chosen,
                         bool warnBackToEnglish) {
    if (warnBackToEnglish && NeedsRestartNotice(setting, chosen)) ShowRestartNotice(parent);
    setting = chosen;
    SelectLanguage(chosen);
}

}  // namespace quil
