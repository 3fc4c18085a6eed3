#include "desktop/app/menu_texts.h"

#include <QAction>
#include <QMenu>
#include <QMenuBar>
#include <map>

#include "desktop/ui_text.h"
#include "shell/language_keys.h"

namespace quil {
namespace {

void CollectItems(const QList<QAction*>& actions, std::multimap<int, QAction*>& items) {
    for (QAction* a : actions) {
        if (QMenu* sub = a->menu<QMenu*>()) {
            CollectItems(sub->actions(), items);
        } else if (!a->isSeparator() && a->data().isValid()) {
            items.emplace(a->data().toInt(), a);
        }
    }
}

// The action at a pop-up's place, or null when the menu bar has no such place.
QAction* ActionAt(QMenuBar& bar, const int (&path)[3]) {
    QList<QAction*> level = bar.actions();
    QAction* found = nullptr;
    for (int position : path) {
        if (position < 0) break;
        if (found) {
            QMenu* menu = found->menu<QMenu*>();
            if (!menu) return nullptr;
            level = menu->actions();
        }
        if (position >= level.size()) return nullptr;
        found = level[position];
    }
    return found;
}

}  // namespace

QString MenuItemText(const QString& text, bool hasShortcut) {
    // Qt shows an item's key after its text unless the text brings its own part after a tab;
    // an empty part keeps the key working but shows none.
    if (!hasShortcut || text.contains('\t')) return text;
    return text + '\t';
}

void ApplyMenuTexts(QMenuBar& menuBar) {
    if (!LanguageInUse()) return;
    std::multimap<int, QAction*> items;
    CollectItems(menuBar.actions(), items);
    for (const MenuItemTextKey& row : MenuItemTextKeys()) {
        const auto [first, last] = items.equal_range(row.id);
        if (first == last) continue;
        const QString text = QString::fromStdString(GetText(row.key));
        for (auto it = first; it != last; ++it) {
            it->second->setText(MenuItemText(text, !it->second->shortcuts().isEmpty()));
        }
    }
    for (const PopupTitleKey& row : PopupTitleKeys()) {
        if (QAction* popup = ActionAt(menuBar, row.path); popup && popup->menu<QMenu*>()) {
            popup->setText(QString::fromStdString(GetText(row.key)));
        }
    }
    menuBar.update();
}

}  // namespace quil
