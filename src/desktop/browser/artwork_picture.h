// Loading a tile's artwork picture, scaled to fit the tile's picture box.
#pragma once

#include <QPixmap>
#include <QString>
#include <optional>

namespace quil {

inline constexpr int kArtworkBox = 106;

// The picture at path shrunk to fit 106 x 106 pixels (never enlarged), or none when it cannot
// be read. The picture's content decides its format, whatever its name says.
std::optional<QPixmap> LoadArtwork(const QString& path);

}  // namespace quil
