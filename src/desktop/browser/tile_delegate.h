// Drawing of the ROM browser's "Artwork" look: 275 x 125 tiles with the cartridge's picture (or
// the file icon), its name without the region tag, its size in kbit, its board and its region;
// folders with the folder icon and their name.
#pragma once

#include <QFont>
#include <QStyledItemDelegate>

namespace quil {

class BrowserModel;

inline constexpr int kTileWidth = 275;
inline constexpr int kTileHeight = 125;

class TileDelegate : public QStyledItemDelegate {
    Q_OBJECT

public:
    TileDelegate(BrowserModel& model, QObject* parent = nullptr);

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;

private:
    BrowserModel& model_;
    QFont nameFont_;
    QFont detailFont_;
};

}  // namespace quil
