/*
 * Builds a puzzle by walking the hole at random from the solved board, so every result can be
 * solved. Shuffle records the walk in MoveHistory; ShuffleBoard wraps it with the picture change,
 * the parked hole and the reset counters that a running puzzle needs.
 */
#include "engine/ShuffleBoard.h"

namespace {

// Directions are numbered by where the hole goes: up, right, down, left.
constexpr int kRowStep[4] = {-1, 0, 1, 0};
constexpr int kColumnStep[4] = {0, 1, 0, -1};

bool MoveAllowed(int direction, int holeRow, int holeColumn, int n) {
  switch (direction) {
    case 0: return holeRow > 0;
    case 1: return holeColumn < n - 1;
    case 2: return holeRow < n - 1;
    default: return holeColumn > 0;
  }
}

void Shuffle(PuzzleState& state, RandomSource& random) {
  const int n = state.BoardSize;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c) state.Board[r][c] = CellNumber(n, r, c);
  int holeRow = n - 1;
  int holeColumn = n - 1;
  state.Board[holeRow][holeColumn] = 0;
  state.MoveHistory[kHistoryLength] = static_cast<std::uint8_t>(n * n);

  // The hole starts in the bottom-right corner and left is barred as a step back, so the first
  // move is up.
  int previous = 1;  // as if the hole had just arrived from the left
  // Filled from the end down, so that reading from 1 upwards retraces the walk.
  for (int k = kHistoryLength - 1; k >= 1; --k) {
    int d;
    do {
      d = random.Random(4);
    } while (d == (previous + 2) % 4 || !MoveAllowed(d, holeRow, holeColumn, n));
    const int fromRow = holeRow + kRowStep[d];
    const int fromColumn = holeColumn + kColumnStep[d];
    state.Board[holeRow][holeColumn] = state.Board[fromRow][fromColumn];
    state.Board[fromRow][fromColumn] = 0;
    holeRow = fromRow;
    holeColumn = fromColumn;
    state.MoveHistory[k] = static_cast<std::uint8_t>(CellNumber(n, holeRow, holeColumn));
    previous = d;
  }
}

}  // namespace

int NextPictureIndex(int pictureIndex) { return pictureIndex >= 3 ? 1 : pictureIndex + 1; }

// Uses ordinary slides, so the board stays solvable, but MoveHistory is not extended and no longer
// leads from this board.
void ParkHole(PuzzleState& state) {
  const int n = state.BoardSize;
  const CellPosition hole = FindHole(state);
  if (!hole.Valid()) return;
  int r = hole.Row;
  int c = hole.Column;
  for (; r < n - 1; ++r) {
    state.Board[r][c] = state.Board[r + 1][c];
    state.Board[r + 1][c] = 0;
  }
  for (; c < n - 1; ++c) {
    state.Board[r][c] = state.Board[r][c + 1];
    state.Board[r][c + 1] = 0;
  }
}

void ShuffleBoard(PuzzleState& state, RandomSource& random) {
  random.Reseed();
  if (state.AutoMode) state.PictureIndex = NextPictureIndex(state.PictureIndex);
  Shuffle(state, random);
  if (!state.AutoMode) ParkHole(state);
  state.ReplayStep = 0;
  state.SolvedTicks = 0;
  state.PuzzleActive = true;
  state.GameSolved = false;
}
