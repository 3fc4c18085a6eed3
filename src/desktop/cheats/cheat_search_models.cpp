#include "desktop/cheats/cheat_search_models.h"

#include <mutex>

#include "desktop/ui_text.h"

namespace quil {

QString AddressCell(uint16_t address) {
    return QStringLiteral("%1").arg(address, 4, 16, QChar('0')).toUpper();
}

QString HexCell(uint8_t value) {
    return QStringLiteral("%1").arg(value, 2, 16, QChar('0')).toUpper();
}

QString DecimalCell(uint8_t value) {
    return QString::number(value);
}

namespace {

QVariant ColumnTitle(int section) {
    switch (section) {
        case 0:
            return UiString("quil.search.address.column", "Address");
        case 1:
            return UiString("quil.search.hex.column", "Value (Hex)");
        case 2:
            return UiString("quil.search.dec.column", "Value (Dec)");
        case 3:
            return UiString("quil.search.name.column", "Name");
        default:
            return {};
    }
}

}  // namespace

SearchResultsModel::SearchResultsModel(const CheatSearch& search, QObject* parent)
    : QAbstractTableModel(parent), search_(search) {}

void SearchResultsModel::Reload() {
    beginResetModel();
    endResetModel();
}

int SearchResultsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(search_.results.size());
}

int SearchResultsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 3;
}

QVariant SearchResultsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() ||
        static_cast<size_t>(index.row()) >= search_.results.size()) {
        return {};
    }
    const uint16_t address = search_.results[static_cast<size_t>(index.row())];
    const uint8_t value = search_.current[address % kSearchRamSize];
    switch (index.column()) {
        case 0:
            return AddressCell(address);
        case 1:
            return HexCell(value);
        case 2:
            return DecimalCell(value);
        default:
            return {};
    }
}

QVariant SearchResultsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return ColumnTitle(section);
}

void FoundCheatsModel::Reload(CheatList& list) {
    beginResetModel();
    rows_.clear();
    {
        std::lock_guard lock(list.mutex);
        for (const auto& e : list.entries) {
            if (e->kind != kCheatFound || e->codes.empty()) continue;
            rows_.push_back(FoundCheatRow{e.get(), e->codes[0].address, e->codes[0].value,
                                          QString::fromStdString(e->name)});
        }
    }
    endResetModel();
}

int FoundCheatsModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int FoundCheatsModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant FoundCheatsModel::data(const QModelIndex& index, int role) const {
    if (role != Qt::DisplayRole || !index.isValid() ||
        static_cast<size_t>(index.row()) >= rows_.size()) {
        return {};
    }
    const FoundCheatRow& row = rows_[static_cast<size_t>(index.row())];
    switch (index.column()) {
        case 0:
            return AddressCell(row.address);
        case 1:
            return HexCell(row.value);
        case 2:
            return DecimalCell(row.value);
        case 3:
            return row.name;
        default:
            return {};
    }
}

QVariant FoundCheatsModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) return {};
    return ColumnTitle(section);
}

}  // namespace quil
