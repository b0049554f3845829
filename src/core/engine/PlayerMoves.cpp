/*
 * Applies the player's slides to the board and turns a finished board into a score entry. A win
 * passes through IsBoardSolved, CompleteSolvedGame and RecordGameResult, which share the
 * PuzzleState.
 */
#include "engine/PlayerMoves.h"

#include <algorithm>
#include <cstring>

bool SlideTile(PuzzleState& state, int row, int column) {
  const int n = state.BoardSize;
  if (row < 0 || row >= n || column < 0 || column >= n) return false;
  struct Neighbour {
    bool inside;
    int r, c;
  };
  const Neighbour neighbours[4] = {
      {column < n - 1, row, column + 1},
      {column > 0, row, column - 1},
      {row < n - 1, row + 1, column},
      {row > 0, row - 1, column},
  };
  for (const Neighbour& next : neighbours) {
    // The inside flag is tested first, so the board is not read outside the used square.
    if (next.inside && state.Board[next.r][next.c] == 0) {
      state.Board[next.r][next.c] = state.Board[row][column];
      state.Board[row][column] = 0;
      return true;
    }
  }
  return false;
}

// The corner needs no test: when all other tiles are home, it is the one place left for the hole.
bool IsBoardSolved(const PuzzleState& state) {
  const int n = state.BoardSize;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      if (!(r == n - 1 && c == n - 1) && state.Board[r][c] != CellNumber(n, r, c)) return false;
  return true;
}

void CompleteSolvedGame(PuzzleState& state) {
  const int n = state.BoardSize;
  // No cell is 0 after this, so SlideTile finds no hole and refuses further moves.
  state.Board[n - 1][n - 1] = n * n;
  state.PuzzleActive = false;
  state.GameSolved = true;
}

TopScoreTable& RecordGameResult(PuzzleState& state) {
  ++state.SolvedCount;
  state.CurrentScore.Level = state.SolvedCount;
  // A clock of 1:02:03 gives 3600 + 120 + 3 = 3723 seconds.
  state.CurrentScore.Seconds =
      state.ClockHours * 3600 + state.ClockMinutes * 60 + state.ClockSeconds;
  return state.BoardSize == 4 ? state.TopScores4 : state.TopScores5;
}

void SetCurrentScoreName(PuzzleState& state, const char* name, int length) {
  const int kept = std::clamp(length, 0, kScoreNameMax);
  std::memcpy(state.CurrentScore.Name, name, static_cast<std::size_t>(kept));
  // No terminator is written, so the length alone marks where the name ends.
  state.CurrentScore.NameLength = static_cast<std::uint8_t>(kept);
}

void StartNewGame(PuzzleState& state) {
  state.ClockHours = 0;
  state.ClockMinutes = 0;
  state.ClockSeconds = 0;
  state.SolvedCount = 0;
  state.GameSolved = false;
  // ShuffleBoard sets this back to true once a board is ready.
  state.PuzzleActive = false;
  state.AutoMode = false;
  state.PictureIndex = 1;
}
