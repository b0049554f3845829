// Prints the clicks that solve the game's first board, one "row column" line each, for
// a game started while fixed_clock is preloaded (run this with it preloaded too): the
// same shuffle as the program's, undone move by move.
// Use: LD_PRELOAD=fixed_clock.so game_solution BOARD_SIZE

#include <cstdio>
#include <cstdlib>
#include <vector>

#include "engine/PlayerMoves.h"
#include "engine/RandomSource.h"
#include "engine/ShuffleBoard.h"

int main(int argc, char** argv) {
  const int n = argc > 1 ? std::atoi(argv[1]) : 0;
  if (n != 4 && n != 5) {
    std::fprintf(stderr, "usage: game_solution 4|5\n");
    return 2;
  }
  PuzzleState state;
  state.BoardSize = n;
  state.AutoMode = false;
  ClockRandom random;
  ShuffleBoard(state, random);

  // Where the hole went: from the bottom-right cell along the shuffle, then parked.
  std::vector<CellPosition> path{{n - 1, n - 1}};
  for (int k = kHistoryLength - 1; k >= 1; --k) {
    const int cell = state.MoveHistory[k] - 1;
    path.push_back({cell / n, cell % n});
  }
  CellPosition hole = path.back();
  while (hole.Row < n - 1) path.push_back(hole = {hole.Row + 1, hole.Column});
  while (hole.Column < n - 1) path.push_back(hole = {hole.Row, hole.Column + 1});

  // Walked back, each cell is a click on the tile there, up to the click that solves the
  // board (the game tests after every click); checked on the board itself.
  std::vector<CellPosition> clicks;
  for (auto cell = path.rbegin() + 1; cell != path.rend() && !IsBoardSolved(state); ++cell) {
    if (!SlideTile(state, cell->Row, cell->Column)) {
      std::fprintf(stderr, "no tile beside the hole at %d %d\n", cell->Row, cell->Column);
      return 1;
    }
    clicks.push_back(*cell);
  }
  if (!IsBoardSolved(state)) {
    std::fprintf(stderr, "the clicks do not solve the board\n");
    return 1;
  }
  for (const CellPosition& click : clicks) std::printf("%d %d\n", click.Row, click.Column);
  return 0;
}
