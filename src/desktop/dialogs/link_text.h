// Texts with some words working as links: a click on such a word reports its index in the list
// of link words.
#pragma once

#include <QLabel>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <filesystem>
#include <functional>

#include "shell/version.h"

namespace quil {

// The text as HTML with the first whole-word occurrence of each link word made a link (words
// not found stay plain). Line breaks become <br>; the text is escaped.
QString LinkTextHtml(const QString& text, const QStringList& words);

// A label showing such a text; a click on link word i calls clicked(i). The label keeps no
// keyboard focus and shows the hand cursor only over the links.
QLabel* NewLinkLabel(const QString& text, const QStringList& words,
                     std::function<void(int index)> clicked, QWidget* parent);

// Opens an address in the web browser.
using OpenUrlFn = std::function<bool(const QUrl&)>;

// The manual at an anchor ("using", "versions"); false when no manual ships with the program.
bool OpenManual(const OpenUrlFn& openUrl, const std::filesystem::path& home, const QString& anchor);

}  // namespace quil
