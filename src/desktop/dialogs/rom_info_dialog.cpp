#include "desktop/dialogs/rom_info_dialog.h"

#include <QDialogButtonBox>
#include <QHeaderView>
#include <QTreeWidget>
#include <QVBoxLayout>

#include "desktop/ui_text.h"

namespace quil {

QDialog* NewRomInfoDialog(QWidget* parent, const std::vector<RomInfoRow>& rows) {
    auto* dialog = new QDialog(parent);
    dialog->setWindowTitle(UiString("quil.rominfo.title", "Rom Information"));
    dialog->setModal(true);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    auto* layout = new QVBoxLayout(dialog);
    auto* list = new QTreeWidget(dialog);
    list->setObjectName("rows");
    list->setRootIsDecorated(false);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setHeaderLabels(
        {UiString("quil.rominfo.attribute", "Attribute"), UiString("quil.rominfo.value", "Value")});
    list->header()->resizeSection(0, 100);
    list->header()->resizeSection(1, 100);
    for (const RomInfoRow& row : rows) {
        new QTreeWidgetItem(
            list, {QString::fromStdString(row.attribute), QString::fromStdString(row.value)});
    }
    list->setMinimumSize(230, 190);
    layout->addWidget(list);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Cancel, dialog);
    TranslateOkCancel(*buttons);
    QObject::connect(buttons, &QDialogButtonBox::rejected, dialog, &QDialog::reject);
    layout->addWidget(buttons);
    return dialog;
}

}  // namespace quil
