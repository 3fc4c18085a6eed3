// Options > Settings: the saves and screenshots folders, the ROM browser's view, the language,
// and the shell's options (IPS question, sleep in the background, .nes association, start-up
// dialog, version check).
#pragma once

#include <QDialog>
#include <filesystem>
#include <functional>

#include "platform/file_association.h"
#include "shell/settings.h"

class QCheckBox;
class QComboBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace quil {

struct SettingsDialogHost {
    XdgFolders xdg;                 // where the .nes association is kept
    std::filesystem::path program;  // the program the association starts
    std::filesystem::path home;     // relative folder settings are taken from here
    // A folder picker pre-selecting a folder; the chosen folder, or empty when cancelled.
    std::function<QString(QWidget* parent, const QString& start)> chooseFolder;
};

class SettingsDialog : public QDialog {
    Q_OBJECT

public:
    // Edits settings in place: a folder chosen with "..." is stored at once (it stays even when
    // the dialog is cancelled); everything else only with OK.
    SettingsDialog(Settings& settings, SettingsDialogHost host, QWidget* parent = nullptr);

    void accept() override;

    // The browser view chosen with OK changed: the caller re-creates or hides the browser.
    std::function<void(uint32_t view)> browserViewChosen;

private:
    struct FolderRow {
        QRadioButton* relative = nullptr;
        QRadioButton* absolute = nullptr;
        QLineEdit* field = nullptr;
        QPushButton* choose = nullptr;
    };
    QWidget* NewFolderGroup(const QString& title, const QString& relativeText,
                            const QString& absoluteText, const char* relativeDefault,
                            std::string& setting, FolderRow& row);

    Settings& settings_;
    SettingsDialogHost host_;
    FolderRow saves_;
    FolderRow screenshots_;
    QComboBox* browser_ = nullptr;
    QComboBox* language_ = nullptr;
    QCheckBox* askIps_ = nullptr;
    QCheckBox* sleep_ = nullptr;
    QCheckBox* associate_ = nullptr;
    QCheckBox* startup_ = nullptr;
    QCheckBox* versionCheck_ = nullptr;
};

}  // namespace quil
