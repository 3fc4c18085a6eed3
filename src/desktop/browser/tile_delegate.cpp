#include "desktop/browser/tile_delegate.h"

#include <QApplication>
#include <QLinearGradient>
#include <QPainter>
#include <QPainterPath>

#include "desktop/browser/artwork_picture.h"
#include "desktop/browser/browser_model.h"
#include "shell/region_tags.h"

namespace quil {
namespace {

constexpr int kIconSize = 48;

void DrawSelectionFrame(QPainter& p, const QRectF& r) {
    QPainterPath outer;
    outer.addRoundedRect(r.adjusted(0.5, 0.5, -0.5, -0.5), 5, 5);
    QPainterPath inner;
    inner.addRoundedRect(r.adjusted(1.5, 1.5, -1.5, -1.5), 2, 2);
    QLinearGradient fill(r.topLeft(), r.bottomLeft());
    fill.setColorAt(0, QColor(210, 240, 250));
    fill.setColorAt(1, QColor(185, 215, 250));
    p.fillPath(inner, fill);
    p.setPen(QColor(230, 250, 250));
    p.drawPath(inner);
    p.setPen(QColor(170, 200, 245));
    p.drawPath(outer);
}

}  // namespace

TileDelegate::TileDelegate(BrowserModel& model, QObject* parent)
    : QStyledItemDelegate(parent), model_(model) {
    nameFont_ = QApplication::font();
    nameFont_.setPixelSize(16);
    nameFont_.setWeight(QFont::Normal);
    detailFont_ = nameFont_;
    detailFont_.setPixelSize(14);
}

QSize TileDelegate::sizeHint(const QStyleOptionViewItem&, const QModelIndex&) const {
    return {kTileWidth, kTileHeight};
}

void TileDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option,
                         const QModelIndex& index) const {
    const BrowserEntry* e = model_.Entry(index.row());
    if (!e) return;
    QPainter& p = *painter;
    p.save();
    p.setRenderHint(QPainter::Antialiasing, true);
    const QRect tile = option.rect;
    if (option.state & QStyle::State_Selected) {
        DrawSelectionFrame(p, tile);
    } else {
        p.fillRect(tile, option.palette.color(QPalette::Base));
    }

    // The picture box on the left, the texts to its right.
    const QRect iconBox(tile.left() + 4, tile.top() + (tile.height() - kArtworkBox) / 2,
                        kArtworkBox, kArtworkBox);
    const QRect label(tile.left() + kArtworkBox + 4, tile.top() + 12,
                      tile.width() - kArtworkBox - 8, 20);
    p.setFont(nameFont_);
    p.setPen(Qt::black);
    const QFontMetrics nameMetrics(nameFont_);
    if (e->folder) {
        const QRect iconRect(iconBox.center().x() - kIconSize / 2 + 1,
                             iconBox.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
        model_.folderIcon().paint(&p, iconRect);
        const QRect nameRect(label.left(), label.top() + 55, label.width() - 4, label.height());
        p.drawText(nameRect, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                   nameMetrics.elidedText(QString::fromStdString(e->text), Qt::ElideRight,
                                          nameRect.width()));
        p.restore();
        return;
    }

    if (const QPixmap* art = model_.Artwork(index.row())) {
        const QPoint at(iconBox.left() + (iconBox.width() - art->width()) / 2,
                        iconBox.top() + (iconBox.height() - art->height()) / 2);
        p.drawPixmap(at, *art);
    } else {
        const QRect iconRect(iconBox.center().x() - kIconSize / 2 + 1,
                             iconBox.center().y() - kIconSize / 2 + 1, kIconSize, kIconSize);
        model_.fileIcon().paint(&p, iconRect);
    }
    QRect line(label.left() + 20, label.top(), label.width() - 24, label.height());
    p.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               nameMetrics.elidedText(QString::fromStdString(TileName(e->text)), Qt::ElideRight,
                                      line.width()));
    p.setFont(detailFont_);
    p.setPen(QColor(109, 109, 109));
    line.translate(1, 30);
    p.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
               QString("%1 kbit").arg(EntrySizeKbit(*e)));
    line.translate(0, 20);
    if (const char* board = EntryBoardName(*e)) {
        p.drawText(line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, board);
    }
    line.translate(0, 20);
    if (const auto region = FindRegionTag(e->text)) {
        p.drawText(
            line, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
            QString::fromUtf8(region->text.data(), static_cast<qsizetype>(region->text.size())));
    }
    p.restore();
}

}  // namespace quil
