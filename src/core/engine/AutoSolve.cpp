/*
 * Plays a shuffled puzzle back to the whole picture, one recorded cell per call, then holds the
 * picture for a pause. SaverStep walks MoveHistory by ReplayStep; once that reaches
 * kHistoryLength, CountPauseTick raises SolvedTicks, and SaverStep reads it to ask for the next
 * puzzle.
 */
#include "engine/AutoSolve.h"

SaverStepResult SaverStep(PuzzleState& state) {
  SaverStepResult result;
  if (!state.AutoMode || !state.PuzzleActive) return result;
  const int n = state.BoardSize;

  if (state.ReplayStep < kHistoryLength) {
    const int k = ++state.ReplayStep;
    const CellPosition hole = FindHole(state);
    // Entry 1 is the cell where the shuffle left the hole, so the first step moves no tile.
    const int p = state.MoveHistory[k];
    const CellPosition from{CellRow(n, p), CellColumn(n, p)};
    if (!hole.Valid() || p < 1 || p > n * n) return result;  // not a board this history made
    state.Board[hole.Row][hole.Column] = state.Board[from.Row][from.Column];
    state.Board[from.Row][from.Column] = 0;
    result.kind = SaverStepResult::Kind::Repaint;
    result.Cells[0] = hole;
    result.Cells[1] = from;
    return result;
  }

  if (state.SolvedTicks >= kPauseTicks) {
    result.kind = SaverStepResult::Kind::NewPuzzle;
  } else if (state.Board[n - 1][n - 1] == 0) {
    // With no 0 left here, later calls report None until the pause ends.
    state.Board[n - 1][n - 1] = n * n;  // the last tile fills the hole: the picture is whole
    result.kind = SaverStepResult::Kind::Repaint;
    result.Cells[0] = {n - 1, n - 1};
  }
  return result;
}

void CountPauseTick(PuzzleState& state) {
  if (state.AutoMode && state.PuzzleActive && state.ReplayStep >= kHistoryLength)
    ++state.SolvedTicks;
}
