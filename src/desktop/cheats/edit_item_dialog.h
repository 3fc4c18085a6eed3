// "Edit Item": the address, value and name of one cheat found by the search.
#pragma once

#include <QDialog>

#include "cheats/cheat_entry.h"
#include "desktop/cheats/cheat_messages.h"

class QLineEdit;
class QSpinBox;

namespace quil {

class EditItemDialog : public QDialog {
public:
    EditItemDialog(const CheatEntry& entry, QWidget* parent = nullptr);

    // Checks the fields: an address that is not valid hexadecimal shows its message and keeps
    // the dialog open; otherwise the entry takes the fields and the dialog is accepted.
    void accept() override;
    // The edited cheat (the one given, changed on OK).
    const CheatEntry& entry() const { return entry_; }

    QLineEdit* addressEdit() const { return address_; }
    QSpinBox* valueEdit() const { return value_; }
    QLineEdit* nameEdit() const { return name_; }
    CheatErrorFn showError = ShowCheatError;

private:
    CheatEntry entry_;
    QLineEdit* address_ = nullptr;
    QSpinBox* value_ = nullptr;
    QLineEdit* name_ = nullptr;
};

// Runs the dialog on entry; true (with entry changed) on OK.
bool EditFoundCheat(QWidget* parent, CheatEntry& entry);

}  // namespace quil
