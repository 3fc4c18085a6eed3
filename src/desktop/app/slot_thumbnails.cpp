#include "desktop/app/slot_thumbnails.h"

#include <QAction>
#include <QIcon>
#include <QImageReader>
#include <QMenu>
#include <QPixmap>
#include <QProxyStyle>
#include <filesystem>
#include <system_error>

#include "core/state_slots.h"
#include "shell/menu_table.h"
#include "video/state_thumbnail.h"

namespace quil {
namespace {

// A thumbnail is a 128 x 112 PNG of a few kilobytes; anything far larger is not one of ours.
constexpr std::uintmax_t kThumbnailFileLimit = 1 << 20;
constexpr int kMenuIconWidth = kThumbnailWidth / 2;

// Menu icons at thumbnail size for the one menu it is set on.
class ThumbnailMenuStyle : public QProxyStyle {
public:
    int pixelMetric(PixelMetric metric, const QStyleOption* option,
                    const QWidget* widget) const override {
        if (metric == PM_SmallIconSize) return kMenuIconWidth;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

QIcon ThumbnailIcon(const std::filesystem::path& state) {
    const std::filesystem::path thumb = StateThumbnailPath(state.string());
    std::error_code ec;
    if (!std::filesystem::is_regular_file(state, ec) ||
        !std::filesystem::is_regular_file(thumb, ec)) {
        return {};
    }
    const auto size = std::filesystem::file_size(thumb, ec);
    if (ec || size > kThumbnailFileLimit) return {};
    // A thumbnail older than its state shows another moment than the slot holds.
    const auto stateTime = std::filesystem::last_write_time(state, ec);
    if (ec || std::filesystem::last_write_time(thumb, ec) < stateTime || ec) return {};
    QImageReader reader(QString::fromStdString(thumb.string()), "png");
    const QSize full = reader.size();
    if (!full.isValid() || full.width() > 4 * kThumbnailWidth ||
        full.height() > 4 * kThumbnailHeight) {
        return {};
    }
    const QImage image = reader.read();
    if (image.isNull()) return {};
    return QIcon(QPixmap::fromImage(image));
}

QMenu* SlotMenuOf(QAction* item) {
    for (QObject* object : item->associatedObjects()) {
        if (auto* menu = qobject_cast<QMenu*>(object)) return menu;
    }
    return nullptr;
}

}  // namespace

void ShowSlotThumbnails(MainMenu& menu, const Console& c, bool loaded) {
    const std::string folder = loaded ? StateFolder(c) : std::string();
    for (int i = 0; i < kStateSlotCount; ++i) {
        QAction* item = menu.action(kSlotCommands[i]);
        if (!item) continue;
        if (QMenu* slotMenu = SlotMenuOf(item);
            slotMenu && !slotMenu->property("quilThumbnails").toBool()) {
            auto* style = new ThumbnailMenuStyle;
            style->setParent(slotMenu);
            slotMenu->setStyle(style);
            slotMenu->setProperty("quilThumbnails", true);
        }
        QIcon icon;
        if (!folder.empty()) {
            icon = ThumbnailIcon(std::filesystem::path(folder) /
                                 SlotFileName(c.cart.stateFileName, SlotCharacter(i)));
        }
        item->setIcon(icon);
    }
}

}  // namespace quil
