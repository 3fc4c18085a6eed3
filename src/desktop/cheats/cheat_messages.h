// The message boxes of the cheat windows, replaceable so tests can answer them.
#pragma once

#include <QString>
#include <functional>

class QWidget;

namespace quil {

// An error message that keeps its dialog open: caption and text.
using CheatErrorFn =
    std::function<void(QWidget* parent, const QString& caption, const QString& text)>;
// A yes/no question; true for Yes.
using CheatQuestionFn =
    std::function<bool(QWidget* parent, const QString& caption, const QString& text)>;

// Shows a message box with the error icon.
void ShowCheatError(QWidget* parent, const QString& caption, const QString& text);
// Asks with Yes and No and the question icon.
bool AskCheatQuestion(QWidget* parent, const QString& caption, const QString& text);

}  // namespace quil
