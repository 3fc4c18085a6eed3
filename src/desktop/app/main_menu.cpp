#include "desktop/app/main_menu.h"

#include <QAction>
#include <QKeySequence>
#include <QMenu>
#include <QMenuBar>
#include <QWidget>
#include <vector>

#include "shell/menu_table.h"
#include "shell/recent_list.h"
#include "shell/settings.h"

namespace quil {

QString ShortcutText(const char* key) {
    return QString::fromLatin1(key);
}

MainMenu::MainMenu(QMenuBar* bar, QWidget* window, const MainMenuOptions& options) : QObject(bar) {
    std::vector<QMenu*> open;
    for (const MenuEntry& e : MainMenuEntries()) {
        switch (e.kind) {
            case MenuEntryKind::kPopup: {
                QMenu* menu = open.empty() ? bar->addMenu(QString::fromUtf8(e.text))
                                           : open.back()->addMenu(QString::fromUtf8(e.text));
                if (e.role == MenuEntryRole::kRecentFiles) recentFiles_ = menu;
                if (e.role == MenuEntryRole::kRecentDirs) recentDirs_ = menu;
                open.push_back(menu);
                break;
            }
            case MenuEntryKind::kEnd:
                if (!open.empty()) open.pop_back();
                break;
            case MenuEntryKind::kSeparator:
                if (!open.empty()) open.back()->addSeparator();
                break;
            case MenuEntryKind::kItem:
                if (open.empty()) break;
                if (e.role == MenuEntryRole::kRemovedAtStartup) break;
                if (e.role == MenuEntryRole::kNeedsNetplay && !options.netplayClient) break;
                AddItem(open.back(), window, e.text, e.id, e.role == MenuEntryRole::kCheckable,
                        options);
                break;
        }
    }
}

QAction* MainMenu::AddItem(QMenu* menu, QWidget* window, const char* text, int id, bool checkable,
                           const MainMenuOptions& options) {
    // The text carries its own accelerator text after the tab, so the menu shows it as it
    // stands.
    QAction* a = menu->addAction(QString::fromUtf8(text));
    a->setData(id);
    a->setCheckable(checkable);
    QList<QKeySequence> keys;
    for (std::string_view key : AcceleratorKeys(AcceleratorsInUse(options.disableStateKeys), id)) {
        keys.push_back(QKeySequence::fromString(ShortcutText(std::string(key).c_str()),
                                                QKeySequence::PortableText));
    }
    if (!keys.isEmpty()) {
        a->setShortcuts(keys);
        a->setShortcutContext(Qt::WindowShortcut);
        window->addAction(a);
    }
    connect(a, &QAction::triggered, this, [this, a, id](bool checked) {
        // Qt flips a checkable item before it reports it; the command decides the mark.
        if (a->isCheckable()) a->setChecked(!checked);
        emit command(id);
    });
    actions_[id] = a;
    return a;
}

void MainMenu::SetRecentItems(QMenu* menu, const std::vector<std::string>& paths, int firstId) {
    if (!menu) return;
    // Enabling set by the program state (the browser's folder items) carries over.
    const QAction* first = action(firstId);
    const bool enabled = first ? first->isEnabled() : true;
    for (QAction* a : menu->actions()) {
        actions_.erase(a->data().toInt());
        menu->removeAction(a);
        a->deleteLater();
    }
    for (size_t i = 0; i < paths.size() && i < kRecentCapacity; ++i) {
        const int id = firstId + static_cast<int>(i);
        // The path's '&' is doubled so that it shows as itself, not as a mnemonic.
        QAction* a = menu->addAction(QString::fromStdString(RecentMenuText(i, paths[i])));
        a->setData(id);
        a->setEnabled(enabled);
        connect(a, &QAction::triggered, this, [this, id] { emit command(id); });
        actions_[id] = a;
    }
}

QAction* MainMenu::action(int id) const {
    const auto it = actions_.find(id);
    return it == actions_.end() ? nullptr : it->second;
}

bool MainMenu::Enabled(int id) const {
    const QAction* a = action(id);
    return a && a->isEnabled();
}

void MainMenu::SetEnabled(int id, bool enabled) {
    if (QAction* a = action(id)) a->setEnabled(enabled);
}

bool MainMenu::Checked(int id) const {
    const QAction* a = action(id);
    return a && a->isChecked();
}

void MainMenu::SetChecked(int id, bool checked) {
    if (QAction* a = action(id)) a->setChecked(checked);
}

void MainMenu::SetText(int id, const std::string& text) {
    if (QAction* a = action(id)) a->setText(QString::fromStdString(text));
}

}  // namespace quil
