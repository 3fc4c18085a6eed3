// The two lists of the cheat search window as models: the results of the last search and the
// found cheats. Each row is computed when shown, so thousands of rows cost nothing to list.
#pragma once

#include <QAbstractTableModel>
#include <QString>
#include <vector>

#include "cheats/cheat_list.h"
#include "cheats/cheat_search.h"

namespace quil {

// "Address", "Value (Hex)", "Value (Dec)" of every result, with the byte of the last snapshot.
class SearchResultsModel : public QAbstractTableModel {
public:
    explicit SearchResultsModel(const CheatSearch& search, QObject* parent = nullptr);
    // After a search: the rows are listed anew.
    void Reload();

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    const CheatSearch& search_;
};

struct FoundCheatRow {
    const CheatEntry* cheat = nullptr;
    uint16_t address = 0;
    uint8_t value = 0;
    QString name;
};

// "Address", "Value (Hex)", "Value (Dec)", "Name" of every found cheat in list order.
class FoundCheatsModel : public QAbstractTableModel {
public:
    using QAbstractTableModel::QAbstractTableModel;
    // Lists the found cheats of the list (taking its lock).
    void Reload(CheatList& list);
    const std::vector<FoundCheatRow>& rows() const { return rows_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    std::vector<FoundCheatRow> rows_;
};

// The texts of a row's cells: "%04X", "%02X", "%d".
QString AddressCell(uint16_t address);
QString HexCell(uint8_t value);
QString DecimalCell(uint8_t value);

}  // namespace quil
