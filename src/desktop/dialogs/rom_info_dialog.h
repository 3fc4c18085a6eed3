// File > Info and the ROM browser's "Rom Info...": the header facts of a cartridge in a
// two-column list.
#pragma once

#include <QDialog>
#include <vector>

#include "shell/rom_info.h"

namespace quil {

// The dialog showing these rows (not yet shown; modal, only Cancel or the close box end it).
QDialog* NewRomInfoDialog(QWidget* parent, const std::vector<RomInfoRow>& rows);

}  // namespace quil
