/*
 * Builds resource names from a picture number and board size and loads the images under them.
 */
#include "gui/PictureTiles.h"

#include <QString>

namespace {

// Picture 1 gives character 65, 'A'.
QString PictureLetter(int pictureIndex) { return QString(QChar(64 + pictureIndex)); }

}  // namespace

QImage LoadWholePicture(int pictureIndex) {
  return QImage(QStringLiteral(":/pictures/") + PictureLetter(pictureIndex) + QStringLiteral("00"));
}

QSize DesignTileSize(int boardSize) { return boardSize == 5 ? QSize(72, 92) : QSize(90, 115); }

std::vector<QImage> LoadPictureTileImages(int pictureIndex, int boardSize, QSize cellSize) {
  const QString prefix = QStringLiteral(":/pictures/") + PictureLetter(pictureIndex) +
                         QString::number(boardSize == 5 ? 5 : 4);
  const int count = boardSize * boardSize;
  std::vector<QImage> tiles;
  tiles.reserve(static_cast<size_t>(count));
  for (int i = 1; i <= count; ++i) {
    // The number is padded to two digits: tile 7 of picture 2 on the 5 x 5 board is "B5_07".
    QImage tile(prefix + QStringLiteral("_%1").arg(i, 2, 10, QLatin1Char('0')));
    if (cellSize.isValid() && !tile.isNull() && tile.size() != cellSize)
      tile = tile.scaled(cellSize, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    // A tile that failed to load is kept as a null image, so later tiles keep their index.
    tiles.push_back(std::move(tile));
  }
  return tiles;
}
