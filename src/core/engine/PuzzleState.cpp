/*
 * Finds the hole by scanning the used square row by row.
 */
#include "engine/PuzzleState.h"

CellPosition FindHole(const PuzzleState& state) {
  const int n = state.BoardSize;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      if (state.Board[r][c] == 0) return {r, c};
  return {};
}
