#pragma once
// Puts on screen what one step of the automatic solve changed, the same way for every
// window that shows the saver's board.

#include <functional>

#include "engine/AutoSolve.h"

class TDrawGrid;
class XcbBoardPainter;

// One step of the automatic solve on `state`, put on screen: the changed cells drawn
// (DrawChangedCells), or `newPuzzle` called once the finished picture's pause is over.
void RunSaverStep(PuzzleState& state, TDrawGrid& grid, XcbBoardPainter* painter,
                  const std::function<void()>& newPuzzle);

// The one or two cells of a Repaint step: copied by the X server where the board has a
// painter (nothing waits for it), else repainted with Qt at once as one box (the two
// cells of a step are neighbours), so the rest of the screen stays as painted.
void DrawChangedCells(TDrawGrid& grid, XcbBoardPainter* painter, const SaverStepResult& result);
