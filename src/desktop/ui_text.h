// The language lookup for Qt widgets: the same texts as shell/language.h, as QString.
#pragma once

#include <QString>

#include "shell/language.h"

class QDialogButtonBox;

namespace quil {

inline QString UiString(std::string_view key, std::string_view english) {
    return QString::fromStdString(UiText(key, english));
}

// While a language is in use, the box's OK and Cancel buttons take the texts of "quil.ok" and
// "quil.cancel"; otherwise they keep Qt's own.
void TranslateOkCancel(QDialogButtonBox& buttons);

}  // namespace quil
