// The language lookup for Qt widgets: the same texts as shell/language.h, as QString.
#pragma once

#include <QString>

#include "shell/language.h"

namespace quil {

inline QString UiString(std::string_view key, std::string_view english) {
    return QString::fromStdString(UiText(key, english));
}

}  // namespace quil
