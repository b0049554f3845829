#pragma once
// The pictures of the puzzle as resources: picture p (1-based, letter '@' + p) has a
// whole picture "<letter>00" and tiles "<letter><n>_<kk>" for the n x n board.

#include <QImage>
#include <QSize>

#include <vector>

// The whole picture, as the preview of the game shows it.
QImage LoadWholePicture(int pictureIndex);

// The tiles of a picture for a board, tile k at index k - 1; scaled smoothly to
// `cellSize` where that is given and differs from the tiles' own size.
std::vector<QImage> LoadPictureTileImages(int pictureIndex, int boardSize,
                                          QSize cellSize = QSize());

// The size of one tile of the n x n board as the resources hold it.
QSize DesignTileSize(int boardSize);
