// Long runs of the engine: thousands of saver cycles (shuffle, replay, last tile, pause,
// next picture) and a thousand games played by clicks, with the board, history and
// counter rules checked after every single step.

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "engine/AutoSolve.h"
#include "engine/PlayerMoves.h"
#include "engine/ShuffleBoard.h"
#include "scores/TopScores.h"

namespace {

// A reproducible stand-in for the clock-seeded generator: each reseed takes the next seed.
class SeededRandom final : public RandomSource {
 public:
  explicit SeededRandom(unsigned seed) : nextSeed_(seed) {}
  void Reseed() override { generator_.seed(nextSeed_++); }
  int Random(int bound) override {
    return bound <= 0 ? 0 : std::uniform_int_distribution<int>(0, bound - 1)(generator_);
  }

 private:
  unsigned nextSeed_;
  std::mt19937 generator_;
};

bool Adjacent(int n, int a, int b) {
  const int dr = CellRow(n, a) - CellRow(n, b);
  const int dc = CellColumn(n, a) - CellColumn(n, b);
  return dr * dr + dc * dc == 1;
}

// The used square holds 0..N*N-1 once each (with a hole) or 1..N*N once each (a finished
// picture); every cell outside it is 0. Returns what is wrong, or nothing.
std::string CheckBoard(const PuzzleState& state, bool withHole) {
  const int n = state.BoardSize;
  bool seen[kMaxBoardSize * kMaxBoardSize + 1] = {};
  for (int r = 0; r < kMaxBoardSize; ++r) {
    for (int c = 0; c < kMaxBoardSize; ++c) {
      const int v = state.Board[r][c];
      if (r >= n || c >= n) {
        if (v != 0) return "cell outside the board is " + std::to_string(v);
        continue;
      }
      const int low = withHole ? 0 : 1;
      const int high = withHole ? n * n - 1 : n * n;
      if (v < low || v > high) return "value " + std::to_string(v) + " out of range";
      if (seen[v]) return "value " + std::to_string(v) + " twice";
      seen[v] = true;
    }
  }
  return {};
}

bool ShowsSolvedLayout(const PuzzleState& state) {
  const int n = state.BoardSize;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      if (!(r == n - 1 && c == n - 1) && state.Board[r][c] != CellNumber(n, r, c)) return false;
  return true;
}

std::string CheckHistory(const PuzzleState& state) {
  const int n = state.BoardSize;
  const auto& h = state.MoveHistory;
  if (h[300] != n * n) return "entry 300 is " + std::to_string(h[300]);
  if (h[299] != n * n - n) return "entry 299 is " + std::to_string(h[299]);
  for (int k = 1; k <= 300; ++k) {
    if (h[k] < 1 || h[k] > n * n) return "entry " + std::to_string(k) + " is no cell";
    if (k < 300 && !Adjacent(n, h[k], h[k + 1]))
      return "entries " + std::to_string(k) + "/+1 apart";
    if (k < 299 && h[k] == h[k + 2]) return "entries " + std::to_string(k) + "/+2 the same";
  }
  return {};
}

int HoleCell(const PuzzleState& state) {
  const CellPosition hole = FindHole(state);
  return hole.Valid() ? CellNumber(state.BoardSize, hole.Row, hole.Column) : 0;
}

class EngineSoak : public ::testing::TestWithParam<int> {};

TEST_P(EngineSoak, SaverCyclesKeepEveryRule) {
  constexpr int kCycles = 5000;  // per board size
  const int n = GetParam();
  SeededRandom random(1000u + static_cast<unsigned>(n));
  std::mt19937 timing(7);  // when the one-second ticks fall between steps

  PuzzleState state;
  state.BoardSize = n;
  state.AutoMode = true;
  int expectedPicture = 0;
  for (int cycle = 0; cycle < kCycles; ++cycle) {
    SCOPED_TRACE("cycle " + std::to_string(cycle));
    ShuffleBoard(state, random);  // what NewPuzzle does first
    expectedPicture = NextPictureIndex(expectedPicture);
    ASSERT_EQ(state.PictureIndex, expectedPicture);
    ASSERT_TRUE(state.PuzzleActive);
    ASSERT_FALSE(state.GameSolved);
    ASSERT_EQ(state.ReplayStep, 0);
    ASSERT_EQ(state.SolvedTicks, 0);
    ASSERT_EQ(CheckHistory(state), "");
    ASSERT_EQ(CheckBoard(state, true), "");
    ASSERT_EQ(HoleCell(state), state.MoveHistory[1]);

    // A stretch in which the saver is held (a key started the password check).
    const int heldAt = static_cast<int>(timing() % 302);
    for (int step = 1; step <= 300; ++step) {
      if (step == heldAt) {
        const PuzzleState before = state;
        state.PuzzleActive = false;
        ASSERT_EQ(SaverStep(state).kind, SaverStepResult::Kind::None);
        CountPauseTick(state);
        ASSERT_EQ(std::memcmp(&before.Board, &state.Board, sizeof state.Board), 0);
        ASSERT_EQ(state.ReplayStep, before.ReplayStep);
        ASSERT_EQ(state.SolvedTicks, before.SolvedTicks);
        state.PuzzleActive = true;
      }
      if (timing() % 4 == 0) CountPauseTick(state);  // ticks during the replay count nothing
      const int holeBefore = HoleCell(state);
      const SaverStepResult result = SaverStep(state);
      ASSERT_EQ(state.ReplayStep, step);
      ASSERT_EQ(state.SolvedTicks, 0);
      ASSERT_EQ(result.kind, SaverStepResult::Kind::Repaint);
      ASSERT_EQ(CheckBoard(state, true), "") << "step " << step;
      const int holeAfter = HoleCell(state);
      ASSERT_EQ(holeAfter, state.MoveHistory[step]) << "step " << step;
      ASSERT_TRUE(step == 1 ? holeAfter == holeBefore : Adjacent(n, holeBefore, holeAfter))
          << "step " << step;
      ASSERT_EQ(CellNumber(n, result.Cells[0].Row, result.Cells[0].Column), holeBefore);
      ASSERT_EQ(CellNumber(n, result.Cells[1].Row, result.Cells[1].Column), holeAfter);
    }
    ASSERT_TRUE(ShowsSolvedLayout(state));
    ASSERT_EQ(state.Board[n - 1][n - 1], 0);

    // The step after the replay puts the last tile in; later steps change nothing.
    const SaverStepResult last = SaverStep(state);
    ASSERT_EQ(last.kind, SaverStepResult::Kind::Repaint);
    ASSERT_EQ(state.Board[n - 1][n - 1], n * n);
    ASSERT_EQ(CheckBoard(state, false), "");
    ASSERT_FALSE(FindHole(state).Valid());
    ASSERT_EQ(state.ReplayStep, 300);

    // The pause: four ticks, with steps in between that wait until the fourth.
    for (int tick = 1; tick <= kPauseTicks; ++tick) {
      ASSERT_EQ(SaverStep(state).kind, SaverStepResult::Kind::None);
      CountPauseTick(state);
      ASSERT_EQ(state.SolvedTicks, tick);
      ASSERT_EQ(state.ReplayStep, 300);
    }
    ASSERT_EQ(CheckBoard(state, false), "");
    ASSERT_EQ(SaverStep(state).kind, SaverStepResult::Kind::NewPuzzle);
  }
}

// A game: random clicks anywhere (most refused), then the moves that undo them, the parked
// hole and the shuffle, which must end on the solved board; then the win bookkeeping and
// the next level. Every click is checked against the sliding rule.
TEST_P(EngineSoak, RandomGamesKeepEveryRule) {
  constexpr int kGames = 500;  // per board size
  constexpr int kRandomClicks = 400;
  const int n = GetParam();
  SeededRandom random(2000u + static_cast<unsigned>(n));
  std::mt19937 player(11u + static_cast<unsigned>(n));

  PuzzleState state;
  state.BoardSize = n;
  StartNewGame(state);
  int solvedBySearch = 0;
  for (int game = 0; game < kGames; ++game) {
    SCOPED_TRACE("game " + std::to_string(game));
    const int picture = state.PictureIndex;
    ShuffleBoard(state, random);
    ASSERT_EQ(state.PictureIndex, picture) << "a game shuffle keeps the picture";
    ASSERT_EQ(HoleCell(state), n * n) << "the hole is parked bottom right";
    ASSERT_EQ(CheckBoard(state, true), "");

    // Click, check, and remember the hole's path so far.
    std::vector<int> path{n * n};
    auto click = [&](int cell) -> bool {
      const int hole = HoleCell(state);
      const PuzzleState before = state;
      const bool moved = SlideTile(state, CellRow(n, cell), CellColumn(n, cell));
      const bool legal = cell != hole && Adjacent(n, cell, hole);
      EXPECT_EQ(moved, legal) << "click on " << cell << " with the hole at " << hole;
      if (moved) {
        EXPECT_EQ(HoleCell(state), cell);
        EXPECT_EQ(state.Board[CellRow(n, hole)][CellColumn(n, hole)],
                  before.Board[CellRow(n, cell)][CellColumn(n, cell)]);
      } else {
        EXPECT_EQ(std::memcmp(&before.Board, &state.Board, sizeof state.Board), 0);
      }
      EXPECT_EQ(CheckBoard(state, true), "");
      EXPECT_EQ(IsBoardSolved(state), ShowsSolvedLayout(state));
      return moved;
    };

    bool solved = false;
    for (int i = 0; i < kRandomClicks && !solved; ++i) {
      if (click(static_cast<int>(player() % (n * n)) + 1)) path.push_back(HoleCell(state));
      solved = IsBoardSolved(state);
      ASSERT_FALSE(HasFailure());
    }
    if (solved) {
      ++solvedBySearch;
    } else {
      // Back along the path to the corner, then against the parking (left, then up) to
      // where the shuffle left the hole, then the shuffle backwards.
      for (int i = static_cast<int>(path.size()) - 2; i >= 0; --i) ASSERT_TRUE(click(path[i]));
      const int start = state.MoveHistory[1];
      while (CellColumn(n, HoleCell(state)) > CellColumn(n, start))
        ASSERT_TRUE(click(HoleCell(state) - 1));
      while (HoleCell(state) != start) ASSERT_TRUE(click(HoleCell(state) - n));
      for (int k = 2; k <= 300; ++k) ASSERT_TRUE(click(state.MoveHistory[k])) << "entry " << k;
      ASSERT_TRUE(IsBoardSolved(state));
      ASSERT_EQ(HoleCell(state), n * n);
    }

    ASSERT_FALSE(HasFailure());

    // The win, as the grid's click handler runs it.
    state.ClockMinutes = game % 60;
    CompleteSolvedGame(state);
    ASSERT_FALSE(FindHole(state).Valid());
    ASSERT_EQ(CheckBoard(state, false), "");
    ASSERT_TRUE(state.GameSolved);
    ASSERT_FALSE(state.PuzzleActive);
    TopScoreTable& table = RecordGameResult(state);
    ASSERT_EQ(&table, n == 4 ? &state.TopScores4 : &state.TopScores5);
    ASSERT_EQ(state.SolvedCount, game + 1);
    ASSERT_EQ(state.CurrentScore.Level, game + 1);
    ASSERT_EQ(state.CurrentScore.Seconds, (game % 60) * 60);
    if (IsTopScore(table, state.CurrentScore)) {
      SetCurrentScoreName(state, "Player", 6);
      InsertTopScore(table, state.CurrentScore);
    }
    ASSERT_EQ(table[0].Level, game + 1) << "each level beats the last";
    state.PictureIndex = NextPictureIndex(state.PictureIndex);
    ASSERT_EQ(state.PictureIndex, (picture % 3) + 1);
  }
  RecordProperty("SolvedByRandomClicks", solvedBySearch);
}

INSTANTIATE_TEST_SUITE_P(BoardSizes, EngineSoak, ::testing::Values(4, 5),
                         [](const auto& info) { return "N" + std::to_string(info.param); });

}  // namespace
