#pragma once
// Puts on screen what one step of the automatic solve changed, the same way for every
// window that shows the saver's board.

#include <functional>
#include <memory>

#include "engine/AutoSolve.h"

class QWidget;
class RandomSource;
class QtDrawGrid;
class XcbBlackWindow;
class XcbBoardPainter;

// The tile a cell of the board shows (k: tile k), or 0 for a black cell: the hole, a cell
// outside the board, or a tile that has no image among the `tileCount` loaded.
int ShownPiece(const PuzzleState& state, int column, int row, int tileCount);

// Moves the grid to a random place wholly inside a `width` x `height` area; at 0 where the
// area is not larger.
void PlaceGridAtRandom(QtDrawGrid& grid, RandomSource& random, int width, int height);

// On X11 the X server draws the board from uploaded tiles, and `window`'s black comes
// from its X background (linux/XcbBoardPainter.h, linux/XcbBlackWindow.h); elsewhere
// both stay null and Qt paints.
struct XBoardDrawing {
  std::unique_ptr<XcbBoardPainter> Painter;
  std::unique_ptr<XcbBlackWindow> BlackWindow;
};
XBoardDrawing AttachXBoardDrawing(QtDrawGrid& grid, QWidget& window,
                                  std::function<int(int column, int row)> shownPiece);

// One step of the automatic solve on `state`, put on screen: the changed cells drawn
// (DrawChangedCells), or `newPuzzle` called once the finished picture's pause is over.
void RunSaverStep(PuzzleState& state, QtDrawGrid& grid, XcbBoardPainter* painter,
                  const std::function<void()>& newPuzzle);

// The one or two cells of a Repaint step: copied by the X server where the board has a
// painter (nothing waits for it), else repainted with Qt at once as one box (the two
// cells of a step are neighbours), so the rest of the screen stays as painted.
void DrawChangedCells(QtDrawGrid& grid, XcbBoardPainter* painter, const SaverStepResult& result);
