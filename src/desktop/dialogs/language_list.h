// The language lists of the settings and start-up dialogs: "English" first, then every
// language file that names its language, each entry carrying the file name that selects it.
#pragma once

#include <QString>
#include <string>

class QComboBox;
class QWidget;

namespace quil {

// Fills the list and selects the entry of the "Language" setting (its file name, matched
// without regard to letter case), or "English" when none matches.
void FillLanguageList(QComboBox& list, const std::string& setting);
// The "Language" setting of the selected entry: its file name, or empty for "English".
std::string SelectedLanguageSetting(const QComboBox& list);
// Going from a language back to English: the menus can only go back after a restart, which the
// user is told about. True when that notice is due (from a language to English).
bool NeedsRestartNotice(const std::string& oldSetting, const std::string& newSetting);
// "Changing the language back to the default requires a restart.", titled "Quil", with the
// warning icon.
void ShowRestartNotice(QWidget* parent);
// Stores the language chosen in a dialog: the "Language" setting and the lookups follow it. With
// warnBackToEnglish (the settings dialog) the restart notice comes first when the choice goes
// from a language back to English. The caller then applies the menu texts.
void StoreLanguageChoice(QWidget* parent, std::string& setting, const std::string& chosen,
                         bool warnBackToEnglish);

}  // namespace quil
