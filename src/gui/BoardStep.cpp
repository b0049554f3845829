#include "gui/BoardStep.h"

#include "forms/TDrawGrid.h"
#include "linux/XcbBoardPainter.h"

void DrawChangedCells(TDrawGrid& grid, XcbBoardPainter* painter, const SaverStepResult& result) {
  if (painter != nullptr) {
    for (const CellPosition& cell : result.Cells)
      if (cell.Valid()) painter->DrawCell(cell.Column, cell.Row);
    painter->Flush();
    return;
  }
  QRect changed[2];
  for (int i = 0; i < 2; ++i) {
    const CellPosition& cell = result.Cells[i];
    if (cell.Valid()) changed[i] = grid.VisibleCellRect(cell.Column, cell.Row);
  }
  grid.RepaintCells(changed[0], changed[1]);
}

void RunSaverStep(PuzzleState& state, TDrawGrid& grid, XcbBoardPainter* painter,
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
