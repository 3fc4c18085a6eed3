#include "desktop/browser/browser_model.h"

#include <QFileIconProvider>
#include <algorithm>

#include "desktop/ui_text.h"

namespace quil {

BrowserModel::BrowserModel(QObject* parent) : QAbstractTableModel(parent) {
    QFileIconProvider icons;
    fileIcon_ = icons.icon(QFileIconProvider::File);
    folderIcon_ = icons.icon(QFileIconProvider::Folder);
}

void BrowserModel::SetEntries(std::vector<BrowserEntry> entries) {
    beginResetModel();
    rows_.clear();
    rows_.reserve(entries.size());
    for (BrowserEntry& e : entries) rows_.push_back(Row{std::move(e), {}, {}});
    endResetModel();
}

void BrowserModel::Clear() {
    beginResetModel();
    rows_.clear();
    endResetModel();
}

void BrowserModel::Sort(BrowserSort column, int direction) {
    emit layoutAboutToBeChanged();
    std::stable_sort(rows_.begin(), rows_.end(), [column, direction](const Row& a, const Row& b) {
        return CompareBrowserEntries(a.entry, b.entry, column, direction) < 0;
    });
    emit layoutChanged();
}

const BrowserEntry* BrowserModel::Entry(int row) const {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    return &rows_[static_cast<size_t>(row)].entry;
}

int BrowserModel::FindText(const std::string& text) const {
    for (size_t i = 0; i < rows_.size(); ++i) {
        if (rows_[i].entry.text == text) return static_cast<int>(i);
    }
    return -1;
}

const QPixmap* BrowserModel::Artwork(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return nullptr;
    Row& r = rows_[static_cast<size_t>(row)];
    if (r.entry.folder) return nullptr;
    if (r.artworkState == ArtworkState::kNotLookedUp) {
        const auto picture = loader_ ? loader_(r.entry.text) : std::nullopt;
        r.artworkState = picture ? ArtworkState::kLoaded : ArtworkState::kNone;
        r.artwork = picture ? *picture : QPixmap();
    }
    return r.artworkState == ArtworkState::kLoaded ? &r.artwork : nullptr;
}

void BrowserModel::ForgetArtwork(int row) {
    if (row < 0 || row >= static_cast<int>(rows_.size())) return;
    Row& r = rows_[static_cast<size_t>(row)];
    r.artworkState = ArtworkState::kNotLookedUp;
    r.artwork = QPixmap();
    emit dataChanged(index(row, 0), index(row, columnCount() - 1));
}

void BrowserModel::ForgetAllArtwork() {
    for (Row& r : rows_) {
        r.artworkState = ArtworkState::kNotLookedUp;
        r.artwork = QPixmap();
    }
    if (!rows_.empty()) emit dataChanged(index(0, 0), index(rowCount() - 1, columnCount() - 1));
}

void BrowserModel::RetranslateHeaders() {
    emit headerDataChanged(Qt::Horizontal, 0, columnCount() - 1);
}

int BrowserModel::rowCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : static_cast<int>(rows_.size());
}

int BrowserModel::columnCount(const QModelIndex& parent) const {
    return parent.isValid() ? 0 : 4;
}

QVariant BrowserModel::data(const QModelIndex& index, int role) const {
    const BrowserEntry* e = Entry(index.row());
    if (!e) return {};
    const int column = index.column();
    if (role == Qt::DisplayRole) {
        if (column == 0) return QString::fromStdString(e->text);
        if (e->folder) return {};
        switch (column) {
            case 1:
                return QString("%1 KB").arg(EntrySizeKb(*e));
            case 2:
                return QString::number(EntryMapper(*e));
            case 3:
                return EntryBattery(*e) ? UiString("quil.list.yes", "Yes")
                                        : UiString("quil.list.no", "No");
            default:
                return {};
        }
    }
    if (role == Qt::DecorationRole && column == 0) return e->folder ? folderIcon_ : fileIcon_;
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment align =
            column == 0 ? (Qt::AlignLeft | Qt::AlignVCenter) : (Qt::AlignRight | Qt::AlignVCenter);
        return align.toInt();
    }
    return {};
}

QVariant BrowserModel::headerData(int section, Qt::Orientation orientation, int role) const {
    if (orientation != Qt::Horizontal) return {};
    if (role == Qt::TextAlignmentRole) {
        const Qt::Alignment align =
            section == 0 ? (Qt::AlignLeft | Qt::AlignVCenter) : (Qt::AlignRight | Qt::AlignVCenter);
        return align.toInt();
    }
    if (role != Qt::DisplayRole) return {};
    switch (section) {
        case 0:
            return UiString("quil.list.name", "Name");
        case 1:
            return UiString("quil.list.size", "Size");
        case 2:
            return UiString("quil.list.mapper", "Mapper");
        case 3:
            return UiString("quil.list.battery", "Battery");
        default:
            return {};
    }
}

}  // namespace quil
