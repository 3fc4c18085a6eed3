#include "desktop/input/key_names.h"

#include <QtGui/qguiapplication_platform.h>
#include <xcb/xcb.h>
#include <xkbcommon/xkbcommon-keysyms.h>
#include <xkbcommon/xkbcommon.h>

#include <QGuiApplication>
#include <QKeySequence>
#include <QString>
#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "input/scan_codes.h"

namespace quil {
namespace {

struct KeymapDeleter {
    void operator()(xkb_keymap* k) const { xkb_keymap_unref(k); }
};
using Keymap = std::unique_ptr<xkb_keymap, KeymapDeleter>;

// Rules, model, layout, variant and options as the X server announces them on the root window
// (the property setxkbmap and the desktop's keyboard settings keep up to date).
bool X11RulesNames(std::vector<std::string>& names) {
#if QT_CONFIG(xcb)
    auto* x11 = qApp ? qApp->nativeInterface<QNativeInterface::QX11Application>() : nullptr;
    if (!x11 || !x11->connection()) return false;
    xcb_connection_t* conn = x11->connection();
    static constexpr char kAtom[] = "_XKB_RULES_NAMES";
    xcb_intern_atom_reply_t* atom =
        xcb_intern_atom_reply(conn, xcb_intern_atom(conn, 1, sizeof kAtom - 1, kAtom), nullptr);
    if (!atom) return false;
    const xcb_atom_t property = atom->atom;
    std::free(atom);
    if (property == XCB_ATOM_NONE) return false;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(conn)).data;
    if (!screen) return false;
    xcb_get_property_reply_t* reply = xcb_get_property_reply(
        conn, xcb_get_property(conn, 0, screen->root, property, XCB_ATOM_STRING, 0, 1024), nullptr);
    if (!reply) return false;
    const char* value = static_cast<const char*>(xcb_get_property_value(reply));
    const int length = xcb_get_property_value_length(reply);
    // Five strings, each ended by a zero byte.
    std::string current;
    for (int i = 0; i < length; ++i) {
        if (value[i] == '\0') {
            names.push_back(current);
            current.clear();
        } else {
            current += value[i];
        }
    }
    std::free(reply);
    return names.size() >= 3 && !names[2].empty();
#else
    (void)names;
    return false;
#endif
}

Keymap MakeKeymap(const std::vector<std::string>& names) {
    xkb_context* context = xkb_context_new(XKB_CONTEXT_NO_FLAGS);
    if (!context) return nullptr;
    xkb_rule_names rmlvo{};
    const auto field = [&](size_t i) {
        return i < names.size() && !names[i].empty() ? names[i].c_str() : nullptr;
    };
    rmlvo.rules = field(0);
    rmlvo.model = field(1);
    rmlvo.layout = field(2);
    rmlvo.variant = field(3);
    rmlvo.options = field(4);
    Keymap keymap(xkb_keymap_new_from_names(context, &rmlvo, XKB_KEYMAP_COMPILE_NO_FLAGS));
    xkb_context_unref(context);
    return keymap;
}

// Qt's own names for the keys that print nothing.
int QtKeyOfKeysym(xkb_keysym_t sym) {
    static const std::map<xkb_keysym_t, int> kKeys = {
        {XKB_KEY_Escape, Qt::Key_Escape},
        {XKB_KEY_Tab, Qt::Key_Tab},
        {XKB_KEY_ISO_Left_Tab, Qt::Key_Tab},
        {XKB_KEY_BackSpace, Qt::Key_Backspace},
        {XKB_KEY_Return, Qt::Key_Return},
        {XKB_KEY_KP_Enter, Qt::Key_Enter},
        {XKB_KEY_Insert, Qt::Key_Insert},
        {XKB_KEY_Delete, Qt::Key_Delete},
        {XKB_KEY_Pause, Qt::Key_Pause},
        {XKB_KEY_Print, Qt::Key_Print},
        {XKB_KEY_Home, Qt::Key_Home},
        {XKB_KEY_End, Qt::Key_End},
        {XKB_KEY_Left, Qt::Key_Left},
        {XKB_KEY_Up, Qt::Key_Up},
        {XKB_KEY_Right, Qt::Key_Right},
        {XKB_KEY_Down, Qt::Key_Down},
        {XKB_KEY_Prior, Qt::Key_PageUp},
        {XKB_KEY_Next, Qt::Key_PageDown},
        {XKB_KEY_Caps_Lock, Qt::Key_CapsLock},
        {XKB_KEY_Num_Lock, Qt::Key_NumLock},
        {XKB_KEY_Scroll_Lock, Qt::Key_ScrollLock},
        {XKB_KEY_Menu, Qt::Key_Menu},
        {XKB_KEY_space, Qt::Key_Space},
    };
    if (sym >= XKB_KEY_F1 && sym <= XKB_KEY_F35)
        return Qt::Key_F1 + static_cast<int>(sym - XKB_KEY_F1);
    const auto it = kKeys.find(sym);
    return it == kKeys.end() ? 0 : it->second;
}

std::string ModifierName(xkb_keysym_t sym) {
    switch (sym) {
        case XKB_KEY_Shift_L:
            return "Shift";
        case XKB_KEY_Shift_R:
            return "Right Shift";
        case XKB_KEY_Control_L:
            return "Ctrl";
        case XKB_KEY_Control_R:
            return "Right Ctrl";
        case XKB_KEY_Alt_L:
        case XKB_KEY_Meta_L:
            return "Alt";
        case XKB_KEY_Alt_R:
        case XKB_KEY_Meta_R:
        case XKB_KEY_ISO_Level3_Shift:
            return "Right Alt";
        case XKB_KEY_Super_L:
            return "Left Windows";
        case XKB_KEY_Super_R:
            return "Right Windows";
        default:
            return {};
    }
}

std::string NameOfKeysym(xkb_keysym_t sym) {
    if (std::string m = ModifierName(sym); !m.empty()) return m;
    if (const int key = QtKeyOfKeysym(sym)) {
        return QKeySequence(key).toString(QKeySequence::NativeText).toStdString();
    }
    const uint32_t ch = xkb_keysym_to_utf32(sym);
    const bool keypad = sym >= XKB_KEY_KP_Space && sym <= XKB_KEY_KP_9;
    if (ch > 0x20 && ch != 0x7F && !keypad) {
        const char32_t c = ch;
        return QString::fromUcs4(&c, 1).toUpper().toStdString();
    }
    char name[64] = {};
    if (xkb_keysym_get_name(sym, name, sizeof name) <= 0) return {};
    std::string text = name;
    // "KP_Home" reads "Num Home", "KP_7" "Num 7".
    if (text.rfind("KP_", 0) == 0) text = "Num " + text.substr(3);
    return text;
}

std::string NameIn(xkb_keymap* keymap, uint8_t scanCode) {
    const uint32_t evdev = EvdevForScanCode(scanCode);
    if (keymap && evdev) {
        const xkb_keycode_t keycode = evdev + 8;
        const xkb_keysym_t* syms = nullptr;
        if (xkb_keymap_key_get_syms_by_level(keymap, keycode, 0, 0, &syms) > 0) {
            if (std::string name = NameOfKeysym(syms[0]); !name.empty()) return name;
        }
    }
    char fallback[16];
    std::snprintf(fallback, sizeof fallback, "Key %02X", scanCode);
    return fallback;
}

}  // namespace

std::string KeyNameInLayout(uint8_t scanCode, const std::string& layout) {
    static std::mutex mutex;
    static std::map<std::string, Keymap> keymaps;
    std::lock_guard<std::mutex> lock(mutex);
    auto it = keymaps.find(layout);
    if (it == keymaps.end()) {
        it = keymaps.emplace(layout, MakeKeymap({"", "", layout, "", ""})).first;
    }
    return NameIn(it->second.get(), scanCode);
}

std::string KeyName(uint8_t scanCode) {
    // The session's layout is read once; a change of layout shows the next time the program
    // starts.
    static std::once_flag once;
    static Keymap keymap;
    std::call_once(once, [] {
        std::vector<std::string> names;
        if (!X11RulesNames(names)) names.clear();
        keymap = MakeKeymap(names);
    });
    return NameIn(keymap.get(), scanCode);
}

}  // namespace quil
