/*
 * Carries one solve step from the puzzle state to the screen. RunSaverStep advances the state,
 * then draws the changed cells or asks for a new puzzle. Drawing takes one of two routes, the X
 * painter when there is one and a Qt repaint otherwise.
 */
#include "gui/BoardStep.h"

#include "engine/RandomSource.h"
#include "forms/qt/QtDrawGrid.h"
#include "linux/XcbBlackWindow.h"
#include "linux/XcbBoardPainter.h"

int ShownPiece(const PuzzleState& state, int column, int row, int tileCount) {
  const int n = state.BoardSize;
  // Checked before the board is read, since both the current size and the array's limit bound the
  // indexes.
  if (row < 0 || column < 0 || row >= n || column >= n || row >= kMaxBoardSize ||
      column >= kMaxBoardSize)
    return 0;
  const int piece = state.Board[row][column];
  // With 24 tiles loaded, piece 25 gives 0 and shows black.
  return piece > 0 && piece <= tileCount ? piece : 0;
}

void PlaceGridAtRandom(QtDrawGrid& grid, RandomSource& random, int width, int height) {
  const int left = random.Random(width - grid.width());
  const int top = random.Random(height - grid.height());
  grid.move(left, top);
}

XBoardDrawing AttachXBoardDrawing(QtDrawGrid& grid, QWidget& window,
                                  std::function<int(int column, int row)> shownPiece) {
  XBoardDrawing drawing;
  drawing.Painter = XcbBoardPainter::Attach(&grid, std::move(shownPiece));
  // The black window is attached only together with a painter, so Qt keeps painting both when the
  // painter is null.
  if (drawing.Painter) drawing.BlackWindow = XcbBlackWindow::Attach(&window);
  return drawing;
}

void DrawChangedCells(QtDrawGrid& grid, XcbBoardPainter* painter, const SaverStepResult& result) {
  if (painter != nullptr) {
    for (const CellPosition& cell : result.Cells)
      if (cell.Valid()) painter->DrawCell(cell.Column, cell.Row);
    painter->Flush();
    return;
  }
  // An invalid cell leaves its rectangle empty.
  QRect changed[2];
  for (int i = 0; i < 2; ++i) {
    const CellPosition& cell = result.Cells[i];
    if (cell.Valid()) changed[i] = grid.VisibleCellRect(cell.Column, cell.Row);
  }
  grid.RepaintCells(changed[0], changed[1]);
}

void RunSaverStep(PuzzleState& state, QtDrawGrid& grid, XcbBoardPainter* painter,
                  const std::function<void()>& newPuzzle) {
  const SaverStepResult result = SaverStep(state);
  switch (result.kind) {
    case SaverStepResult::Kind::Repaint:
      DrawChangedCells(grid, painter, result);
      break;
    case SaverStepResult::Kind::NewPuzzle:
      newPuzzle();
      break;
    case SaverStepResult::Kind::None:
      break;
  }
}
