// Prints the clicks that solve the game's first board under tools/screenshots/fixed_clock.so:
// the board the game starts from (the engine's own shuffle with the clock standing still,
// the hole parked bottom right), then one "row column" line for each tile to click, the
// tile that the hole moves to. The moves undo the parking of the hole and then the
// recorded shuffle, with every move that the next one takes back left out.
//   solution <board size>
#include <cstdio>
#include <cstdlib>
#include <utility>
#include <vector>

#include "engine/RandomSource.h"
#include "engine/ShuffleBoard.h"

int main(int argc, char** argv) {
  PuzzleState state;
  state.BoardSize = argc > 1 ? std::atoi(argv[1]) : 4;
  state.AutoMode = false;
  state.PictureIndex = 1;
  const int n = state.BoardSize;

  ClockRandom random;
  ShuffleBoard(state, random);
  const int start = state.MoveHistory[1] - 1;  // where the shuffle left the hole

  std::vector<std::pair<int, int>> path;
  auto step = [&](int row, int column) {
    if (path.size() >= 2 && path[path.size() - 2] == std::make_pair(row, column))
      path.pop_back();  // back where it was a move ago: both moves drop out
    else
      path.emplace_back(row, column);
  };
  path.emplace_back(n - 1, n - 1);
  // Undo the parking: left along the bottom row, then up to where the shuffle ended.
  for (int c = n - 2; c >= start % n; --c) step(n - 1, c);
  for (int r = n - 2; r >= start / n; --r) step(r, start % n);
  // Then the shuffle backwards.
  for (int k = 2; k <= kHistoryLength; ++k) {
    const int cell = state.MoveHistory[k] - 1;
    step(cell / n, cell % n);
  }

  for (int r = 0; r < n; ++r) {
    std::printf("#");
    for (int c = 0; c < n; ++c) std::printf(" %2d", state.Board[r][c]);
    std::printf("\n");
  }
  for (size_t i = 1; i < path.size(); ++i) std::printf("%d %d\n", path[i].first, path[i].second);
  return 0;
}
