// The main menu bar built from the menu table: one QAction per item with its command id as
// data, the accelerators of the table as the actions' shortcuts, and the item state (check
// marks, graying, texts) that the commands read and change.
#pragma once

#include <QObject>
#include <QString>
#include <map>
#include <string>
#include <vector>

#include "shell/menu_state.h"

class QAction;
class QMenu;
class QMenuBar;
class QWidget;

namespace quil {

struct MainMenuOptions {
    bool netplayClient = true;      // without a netplay client "&Kaillera..." is left out
    bool disableStateKeys = false;  // "-disablestatekeys": the digit keys select no slot
};

class MainMenu : public QObject, public MenuItems {
    Q_OBJECT

public:
    // Fills bar. The actions are added to window too, so that their keys keep working while
    // the menu bar is hidden (full screen).
    MainMenu(QMenuBar* bar, QWidget* window, const MainMenuOptions& options);

    // The item of a command id, or null.
    QAction* action(int id) const;
    QMenu* recentFilesMenu() const { return recentFiles_; }
    QMenu* recentDirsMenu() const { return recentDirs_; }
    // Replaces the items of a recent pop-up with one per path, in list order ("&1 /path", '&' in
    // the path doubled; ids from firstId). The items keep the enabling the first one had.
    void SetRecentItems(QMenu* menu, const std::vector<std::string>& paths, int firstId);

    // MenuItems
    bool Enabled(int id) const override;
    void SetEnabled(int id, bool enabled) override;
    bool Checked(int id) const override;
    void SetChecked(int id, bool checked) override;
    void SetText(int id, const std::string& text) override;

signals:
    // An item was chosen or its key pressed; check marks are left to the command.
    void command(int id);

private:
    QAction* AddItem(QMenu* menu, QWidget* window, const char* text, int id, bool checkable,
                     const MainMenuOptions& options);

    std::map<int, QAction*> actions_;
    QMenu* recentFiles_ = nullptr;
    QMenu* recentDirs_ = nullptr;
};

// Qt's form of an accelerator key name of the table.
QString ShortcutText(const char* key);

}  // namespace quil
