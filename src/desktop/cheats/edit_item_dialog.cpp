#include "desktop/cheats/edit_item_dialog.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include "cheats/found_cheats.h"
#include "desktop/ui_text.h"

namespace quil {

EditItemDialog::EditItemDialog(const CheatEntry& entry, QWidget* parent)
    : QDialog(parent), entry_(entry) {
    setWindowTitle(UiString("quil.search.edititem", "Edit Item"));
    const RamCode code = entry_.codes.empty() ? RamCode{} : entry_.codes[0];
    address_ = new QLineEdit(QString::fromStdString(FoundCheatAddressText(code.address)));
    // The value is one byte: the box takes nothing above 255.
    value_ = new QSpinBox;
    value_->setRange(0, 255);
    value_->setValue(code.value);
    name_ = new QLineEdit(QString::fromStdString(entry_.name));
    name_->setMaxLength(static_cast<int>(kFoundCheatNameLength));

    auto* form = new QFormLayout;
    form->addRow(UiString("quil.search.address", "Address:"), address_);
    form->addRow(UiString("quil.search.value", "Value:"), value_);
    form->addRow(UiString("quil.search.name", "Name:"), name_);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    buttons->button(QDialogButtonBox::Ok)->setText(UiString("quil.ok", "OK"));
    buttons->button(QDialogButtonBox::Cancel)->setText(UiString("quil.cancel", "Cancel"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);
}

void EditItemDialog::accept() {
    const auto address = ParseFoundCheatAddress(address_->text().toStdString());
    if (!address) {
        showError(this, "Quil", UiString("quil.search.badaddress", kInvalidAddressMessage));
        return;
    }
    if (entry_.codes.empty()) entry_.codes.resize(1);
    entry_.codes[0] = RamCode{*address, static_cast<uint8_t>(value_->value())};
    entry_.name = CutText(name_->text().toStdString(), kFoundCheatNameLength);
    QDialog::accept();
}

bool EditFoundCheat(QWidget* parent, CheatEntry& entry) {
    EditItemDialog dialog(entry, parent);
    if (dialog.exec() != QDialog::Accepted) return false;
    entry = dialog.entry();
    return true;
}

}  // namespace quil
