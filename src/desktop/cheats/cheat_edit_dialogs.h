// The editing dialogs of the Cheats dialog: "Game Genie" (PRG patch codes), "Pro Action Replay"
// (RAM codes, with an optional list of values to choose from) and "Cheat Extension" (choosing
// the value of such a cheat). Each checks its fields on OK and keeps itself open with a message
// while they are wrong; nothing changes in the cheat list until the caller takes the result.
#pragma once

#include <QDialog>
#include <optional>

#include "cheats/cheat_entry.h"
#include "desktop/cheats/cheat_messages.h"

class QLineEdit;
class QListWidget;
class QPlainTextEdit;

namespace quil {

inline constexpr const char* kCommaInDescription =
    "Comma characters are not allowed in the description field";
inline constexpr const char* kInvalidGameGenie = "The game genie code entered is invalid";
inline constexpr const char* kEnterCode = "Enter a code before clicking OK";
inline constexpr const char* kCheatParseProblem =
    "There was a problem parsing your cheat please make sure it is formatted properly";

class GameGenieDialog : public QDialog {
public:
    // existing: the cheat being edited (its fields fill the dialog), or none for a new one.
    explicit GameGenieDialog(const CheatEntry* existing, QWidget* parent = nullptr);
    void accept() override;
    // The cheat built on OK: switched on as the edited cheat was, a new one switched off.
    const CheatEntry& cheat() const { return result_; }

    QLineEdit* descriptionEdit() const { return description_; }
    QLineEdit* codesEdit() const { return codes_; }
    QLineEdit* notesEdit() const { return notes_; }
    CheatErrorFn showError = ShowCheatError;

private:
    bool wasEnabled_ = false;
    CheatEntry result_;
    QLineEdit* description_ = nullptr;
    QLineEdit* codes_ = nullptr;
    QLineEdit* notes_ = nullptr;
};

class ProActionReplayDialog : public QDialog {
public:
    explicit ProActionReplayDialog(const CheatEntry* existing, QWidget* parent = nullptr);
    void accept() override;
    // The cheat built on OK. An edited cheat keeps its on/off state (and a value-list cheat its
    // chosen value when that is still one of its options); a new one starts switched off.
    const CheatEntry& cheat() const { return result_; }

    QLineEdit* descriptionEdit() const { return description_; }
    QPlainTextEdit* codesEdit() const { return codes_; }
    QPlainTextEdit* optionsEdit() const { return options_; }
    QLineEdit* notesEdit() const { return notes_; }
    CheatErrorFn showError = ShowCheatError;

private:
    void UpdateOptionsBox();

    std::optional<CheatEntry> existing_;
    CheatEntry result_;
    QLineEdit* description_ = nullptr;
    QPlainTextEdit* codes_ = nullptr;
    QPlainTextEdit* options_ = nullptr;
    QLineEdit* notes_ = nullptr;
};

// "Cheat Extension": the options of a value-list cheat as "%02X  %s", the current value's
// line selected (else the first). OK or a double-click on a line chooses its value.
class CheatExtensionDialog : public QDialog {
public:
    explicit CheatExtensionDialog(const CheatEntry& cheat, QWidget* parent = nullptr);
    // The value of the selected line.
    std::optional<uint8_t> chosenValue() const;
    QListWidget* list() const { return list_; }

private:
    QListWidget* list_ = nullptr;
};

}  // namespace quil
