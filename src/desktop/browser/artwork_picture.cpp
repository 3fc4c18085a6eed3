#include "desktop/browser/artwork_picture.h"

#include <QImage>
#include <QImageReader>
#include <algorithm>

namespace quil {

std::optional<QPixmap> LoadArtwork(const QString& path) {
    QImageReader reader(path);
    reader.setDecideFormatFromContent(true);
    reader.setAutoTransform(true);
    const QSize full = reader.size();
    if (full.isValid() && full.width() > 0 && full.height() > 0) {
        const double scale = std::min(
            {double(kArtworkBox) / full.width(), double(kArtworkBox) / full.height(), 1.0});
        const QSize target(std::max(1, static_cast<int>(full.width() * scale)),
                           std::max(1, static_cast<int>(full.height() * scale)));
        // A JPEG decoder reads a shrunk picture much faster than the whole one; the smooth
        // pass below gives the final size.
        if (scale < 0.5) reader.setScaledSize(target * 2);
    }
    QImage image = reader.read();
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
    const QSize size = full.isValid() ? full : image.size();
    const double scale =
        std::min({double(kArtworkBox) / size.width(), double(kArtworkBox) / size.height(), 1.0});
    const int w = std::max(1, static_cast<int>(size.width() * scale));
    const int h = std::max(1, static_cast<int>(size.height() * scale));
    if (image.size() != QSize(w, h)) {
        image = image.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }
    return QPixmap::fromImage(image);
}

}  // namespace quil
