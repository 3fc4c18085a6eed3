// Every key a language file may translate, with its English text and where the text appears:
// the one list that the shipped language files and the translator's guide are checked against.
// Also the keys of the main menu: its items by command id and its pop-up titles by position.
#pragma once

#include <span>
#include <string>
#include <string_view>

namespace quil {

struct LanguageKey {
    const char* key;      // "quil.file.open"
    const char* english;  // the built-in text; "\t" separates a menu item's accelerator text
    const char* where;    // where the user sees it
};
std::span<const LanguageKey> LanguageKeys();
// The row of a key (exact spelling), or null.
const LanguageKey* FindLanguageKey(std::string_view key);

// A menu item translated by its command id. Two ids share "quil.file.capture.record" and two
// "quil.file.capture.stop" (the movie's and the sound's items).
struct MenuItemTextKey {
    int id;
    const char* key;
};
std::span<const MenuItemTextKey> MenuItemTextKeys();

// A pop-up title translated by its place: the position of its menu in the menu bar, then the
// positions inside the menus on the way (separators count), -1 after the last.
struct PopupTitleKey {
    int path[3];
    const char* key;
};
std::span<const PopupTitleKey> PopupTitleKeys();

// The key table of the translator's guide (docs/translating.md): a Markdown table of every
// key, its English text and where it appears.
std::string TranslatorKeyTable();

}  // namespace quil
