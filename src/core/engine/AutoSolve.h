#pragma once
// The saver's automatic solve: one replay step per cycle of the saver thread, and the
// pause count of the one-second timer once the picture is whole.

#include "engine/PuzzleState.h"

struct SaverStepResult {
  enum class Kind {
    None,       // nothing changed
    Repaint,    // repaint the cells listed (one or two)
    NewPuzzle,  // the pause is over: start the next puzzle
  };
  Kind kind = Kind::None;
  CellPosition Cells[2];
};

// The step that the saver thread has run on the main thread. It changes the board only
// while the saver (AutoMode) runs an active puzzle.
SaverStepResult SaverStep(PuzzleState& state);

// First action of each timer tick: counts the seconds the finished picture has shown.
void CountPauseTick(PuzzleState& state);

constexpr int kPauseTicks = 4;
