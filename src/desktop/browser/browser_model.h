// The ROM browser's items as a Qt model: four columns ("Name", "Size", "Mapper", "Battery"),
// the desktop theme's file and folder icons, and each tile's artwork, looked up when the tile
// is first drawn and kept with the item.
#pragma once

#include <QAbstractTableModel>
#include <QIcon>
#include <QPixmap>
#include <functional>
#include <optional>
#include <vector>

#include "shell/browser_entry.h"

namespace quil {

class BrowserModel : public QAbstractTableModel {
    Q_OBJECT

public:
    // The picture of an item text, already scaled, or none.
    using ArtworkLoader = std::function<std::optional<QPixmap>(const std::string& itemText)>;

    explicit BrowserModel(QObject* parent = nullptr);

    void SetEntries(std::vector<BrowserEntry> entries);
    void Clear();
    // Sorts the items (the order of CompareBrowserEntries).
    void Sort(BrowserSort column, int direction);
    const BrowserEntry* Entry(int row) const;
    // The row whose text equals text, or -1.
    int FindText(const std::string& text) const;

    void SetArtworkLoader(ArtworkLoader loader) { loader_ = std::move(loader); }
    // The tile picture of a row (looked up on the first call), or null.
    const QPixmap* Artwork(int row);
    // Looks the row's picture up again at its next drawing.
    void ForgetArtwork(int row);
    // Looks every picture up again.
    void ForgetAllArtwork();
    // Tells the views to read the column headers again (after a language change).
    void RetranslateHeaders();

    QIcon fileIcon() const { return fileIcon_; }
    QIcon folderIcon() const { return folderIcon_; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    enum class ArtworkState { kNotLookedUp, kNone, kLoaded };
    struct Row {
        BrowserEntry entry;
        ArtworkState artworkState = ArtworkState::kNotLookedUp;
        QPixmap artwork;
    };
    std::vector<Row> rows_;
    ArtworkLoader loader_;
    QIcon fileIcon_;
    QIcon folderIcon_;
};

}  // namespace quil
