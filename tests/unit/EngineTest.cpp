// The puzzle engine without any window: shuffle, replay, pause, player moves, win.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <tuple>
#include <vector>

#include "engine/AutoSolve.h"
#include "engine/PlayerMoves.h"
#include "engine/ShuffleBoard.h"

namespace {

// Gives the scripted draws first, then a repeating pattern that always finds a move.
class ScriptedRandom final : public RandomSource {
 public:
  // Without a script the draws come from the repeating pattern at once.
  explicit ScriptedRandom(std::vector<int> draws = {}) : draws_(std::move(draws)) {}
  // Only counts the call; the position in the script stays, so a reseed at the start of a shuffle
  // does not disturb the planned draws.
  void Reseed() override { ++reseeds; }
  int Random(int bound) override {
    // Scripted values are reduced to the bound as well, so a value at or above it wraps around;
    // the bound must not be 0.
    if (next_ < draws_.size()) return draws_[next_++] % bound;
    // The pattern is 0, 7, 3, 10, 6, 2, 9, 5, 1, 8, 4 and then repeats. With a bound of 4 this
    // gives 0, 3, 3, 2, 2, 2, 1, 1, 1, 0, 0, so each direction turns up and a shuffle that rejects
    // draws cannot wait forever.
    return static_cast<int>(counter_++ * 7 % 11) % bound;
  }
  int reseeds = 0;

 private:
  std::vector<int> draws_;
  std::size_t next_ = 0;
  unsigned counter_ = 0;
};

PuzzleState SaverState(int n) {
  PuzzleState state;
  state.BoardSize = n;
  state.AutoMode = true;
  return state;
}

// Cells are numbered from 1 row by row, so neighbouring numbers need not be neighbouring cells: on
// a 4x4 board cells 4 and 5 are one row and three columns apart, a sum of 4.
bool Adjacent(int n, int a, int b) {
  const int dr = std::abs(CellRow(n, a) - CellRow(n, b));
  const int dc = std::abs(CellColumn(n, a) - CellColumn(n, b));
  return dr + dc == 1;
}

// corner is the value expected bottom right: 0 while the hole is there, n*n once the last tile is
// in.
void ExpectSolvedLayout(const PuzzleState& s, int corner) {
  const int n = s.BoardSize;
  for (int r = 0; r < n; ++r)
    for (int c = 0; c < n; ++c)
      EXPECT_EQ(s.Board[r][c], (r == n - 1 && c == n - 1) ? corner : CellNumber(n, r, c));
}

// The board array has the largest size for both games, so a 4x4 board leaves a fifth row and
// column that must stay 0.
void ExpectUnusedCellsZero(const PuzzleState& s) {
  for (int i = 0; i < kMaxBoardSize; ++i) {
    for (int j = 0; j < kMaxBoardSize; ++j) {
      if (i >= s.BoardSize || j >= s.BoardSize) {
        EXPECT_EQ(s.Board[i][j], 0) << i << "," << j;
      }
    }
  }
}

class ShuffleTest : public ::testing::TestWithParam<int> {};

// The history is filled from the end: entry 300 is the corner where the hole starts, and entry 1
// is where the shuffle leaves it. Reading it upwards therefore undoes the shuffle.
TEST_P(ShuffleTest, HistoryAndBoardKeepTheirInvariants) {
  const int n = GetParam();
  PuzzleState s = SaverState(n);
  ClockRandom random;
  for (int round = 0; round < 20; ++round) {
    ShuffleBoard(s, random);
    EXPECT_EQ(s.MoveHistory[300], n * n);
    EXPECT_EQ(s.MoveHistory[299], n * n - n);  // the first move always takes the hole up
    for (int k = 1; k <= 300; ++k) ASSERT_TRUE(s.MoveHistory[k] >= 1 && s.MoveHistory[k] <= n * n);
    for (int k = 1; k <= 299; ++k) ASSERT_TRUE(Adjacent(n, s.MoveHistory[k], s.MoveHistory[k + 1])) << k;
    // Equal entries two apart would mean that the hole went straight back, wasting two moves.
    for (int k = 1; k <= 298; ++k) ASSERT_NE(s.MoveHistory[k], s.MoveHistory[k + 2]) << k;
    const CellPosition hole = FindHole(s);
    EXPECT_EQ(CellNumber(n, hole.Row, hole.Column), s.MoveHistory[1]);
    std::vector<int> values;
    for (int r = 0; r < n; ++r)
      for (int c = 0; c < n; ++c) values.push_back(s.Board[r][c]);
    std::sort(values.begin(), values.end());
    // Sorted, the values must run from 0 to n*n-1, which proves that no tile is lost or doubled
    // and that there is one hole.
    for (int i = 0; i < n * n; ++i) EXPECT_EQ(values[i], i);
    ExpectUnusedCellsZero(s);
    EXPECT_EQ(s.ReplayStep, 0);
    EXPECT_EQ(s.SolvedTicks, 0);
    EXPECT_TRUE(s.PuzzleActive);
    EXPECT_FALSE(s.GameSolved);
  }
}

TEST_P(ShuffleTest, ReplayRestoresThePictureThenCompletesIt) {
  const int n = GetParam();
  PuzzleState s = SaverState(n);
  ClockRandom random;
  ShuffleBoard(s, random);

  PuzzleState before = s;
  SaverStepResult first = SaverStep(s);  // entry 1 is where the hole already is
  EXPECT_EQ(s.ReplayStep, 1);
  // The rows lie one behind the other in memory, so 25 values from the first cell cover the whole
  // array, unused cells included.
  EXPECT_TRUE(std::equal(&s.Board[0][0], &s.Board[0][0] + 25, &before.Board[0][0]));
  EXPECT_EQ(first.kind, SaverStepResult::Kind::Repaint);

  for (int step = 2; step <= 300; ++step) {
    const SaverStepResult result = SaverStep(s);
    ASSERT_EQ(result.kind, SaverStepResult::Kind::Repaint);
    // Step 300 ends the replay, so no tick is sent after it; the expectation is about the replay
    // only.
    if (step < 300) {
      CountPauseTick(s);
      ASSERT_EQ(s.SolvedTicks, 0) << "no pause is counted during the replay";
    }
  }
  EXPECT_EQ(s.ReplayStep, 300);
  ExpectSolvedLayout(s, 0);

  // Step 301 has no history entry left to follow. It puts tile n*n into the corner and reports
  // that cell for repainting, while ReplayStep has already reached its end.
  const SaverStepResult completion = SaverStep(s);
  EXPECT_EQ(completion.kind, SaverStepResult::Kind::Repaint);
  EXPECT_EQ(completion.Cells[0].Row, n - 1);
  EXPECT_EQ(completion.Cells[0].Column, n - 1);
  ExpectSolvedLayout(s, n * n);
  ExpectUnusedCellsZero(s);
}

INSTANTIATE_TEST_SUITE_P(BothSizes, ShuffleTest, ::testing::Values(4, 5));

TEST(Shuffle, ScriptedDrawsDetermineTheBoard) {
  // Draws of 1, 2 and 3 at the start are rejected: only "up" (0) can come first.
  // Then: 3 = left (allowed), 1 = right (reverses left, rejected), 0 = up.
  PuzzleState s = SaverState(4);
  // The hole starts at cell 16. Draw 0 takes it up to 12, 3 left to 11, the rejected 1 changes
  // nothing, and the last 0 takes it up to 7. The pattern supplies the remaining moves.
  ScriptedRandom random({1, 2, 3, 0, 3, 1, 0});
  ShuffleBoard(s, random);
  EXPECT_EQ(random.reseeds, 1);
  EXPECT_EQ(s.MoveHistory[300], 16);
  EXPECT_EQ(s.MoveHistory[299], 12);  // up
  EXPECT_EQ(s.MoveHistory[298], 11);  // left
  EXPECT_EQ(s.MoveHistory[297], 7);   // up

  // A second run with the same script must give the same board, so nothing but the draws may
  // influence a shuffle.
  PuzzleState again = SaverState(4);
  ScriptedRandom same({1, 2, 3, 0, 3, 1, 0});
  ShuffleBoard(again, same);
  EXPECT_TRUE(std::equal(&s.Board[0][0], &s.Board[0][0] + 25, &again.Board[0][0]));
}

TEST(Shuffle, SaverCyclesPicturesAndTheGameKeepsItsPicture) {
  PuzzleState s = SaverState(5);
  // Each saver shuffle moves on before it shows a picture, so starting from 1 the first one seen
  // is 2, and 3 wraps to 1.
  s.PictureIndex = 1;
  ClockRandom random;
  std::vector<int> seen;
  for (int i = 0; i < 4; ++i) {
    ShuffleBoard(s, random);
    seen.push_back(s.PictureIndex);
  }
  EXPECT_EQ(seen, (std::vector<int>{2, 3, 1, 2}));

  s.AutoMode = false;
  ShuffleBoard(s, random);
  EXPECT_EQ(s.PictureIndex, 2);
}

// The random walk may leave the hole anywhere, so a game shuffle has to move it to the corner
// afterwards.
TEST(Shuffle, GameParksTheHoleBottomRight) {
  for (int n : {4, 5}) {
    PuzzleState s;
    s.BoardSize = n;
    s.AutoMode = false;
    ClockRandom random;
    for (int round = 0; round < 20; ++round) {
      ShuffleBoard(s, random);
      EXPECT_EQ(s.Board[n - 1][n - 1], 0);
      ExpectUnusedCellsZero(s);
    }
  }
}

TEST(Shuffle, ParkHoleGoesDownThenRight) {
  PuzzleState s;
  s.BoardSize = 4;
  // The hole starts in row 0, column 1. Going down it lifts 5, 9 and 13 by one row, then going
  // right it shifts 14 and 15 to the left. Going right first would give another board.
  int layout[4][4] = {{1, 0, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) s.Board[r][c] = layout[r][c];
  ParkHole(s);
  const int expected[4][4] = {{1, 5, 2, 3}, {4, 9, 6, 7}, {8, 13, 10, 11}, {12, 14, 15, 0}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) EXPECT_EQ(s.Board[r][c], expected[r][c]) << r << "," << c;
}

TEST(AutoSolve, PauseOfFourTicksThenANewPuzzle) {
  PuzzleState s = SaverState(4);
  ClockRandom random;
  ShuffleBoard(s, random);
  // 300 steps replay the history and one more puts in the last tile; the pause is tested from
  // there.
  for (int i = 0; i < 301; ++i) SaverStep(s);

  for (int tick = 1; tick <= 3; ++tick) {
    CountPauseTick(s);
    // The steps taken during the pause must not count towards it; only the ticks do.
    EXPECT_EQ(SaverStep(s).kind, SaverStepResult::Kind::None) << "tick " << tick;
  }
  CountPauseTick(s);
  EXPECT_EQ(s.SolvedTicks, 4);
  EXPECT_EQ(SaverStep(s).kind, SaverStepResult::Kind::NewPuzzle);
}

TEST(AutoSolve, GuardsStopStepsAndTicks) {
  struct Case {
    bool autoMode, active;
  };
  // Steps and ticks need both flags, so these are the three combinations in which at least one is
  // off.
  for (const Case& c : {Case{true, false}, Case{false, true}, Case{false, false}}) {
    PuzzleState s = SaverState(5);
    ClockRandom random;
    ShuffleBoard(s, random);
    // From here an unguarded step would fill the corner, which makes the unchanged board below a
    // real test. The flags are switched off only afterwards, because the replay itself needs them
    // on.
    for (int i = 0; i < 300; ++i) SaverStep(s);  // at 300, picture not yet completed
    s.AutoMode = c.autoMode;
    s.PuzzleActive = c.active;
    const PuzzleState before = s;
    for (int i = 0; i < 10; ++i) {
      EXPECT_EQ(SaverStep(s).kind, SaverStepResult::Kind::None);
      CountPauseTick(s);
    }
    EXPECT_EQ(s.ReplayStep, before.ReplayStep);
    EXPECT_EQ(s.SolvedTicks, before.SolvedTicks);
    EXPECT_TRUE(std::equal(&s.Board[0][0], &s.Board[0][0] + 25, &before.Board[0][0]));
  }
}

// A 4x4 board: 0 is the hole.
PuzzleState GameBoard(const int (&layout)[4][4]) {
  // Only the 4x4 square is filled; the fifth row and column keep the zeros of a new state, which
  // the edge tests rely on.
  PuzzleState s;
  s.BoardSize = 4;
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 4; ++c) s.Board[r][c] = layout[r][c];
  return s;
}

TEST(PlayerMoves, SlideTileMovesOnlyIntoAnAdjacentHole) {
  const int layout[4][4] = {{1, 2, 3, 4}, {5, 6, 0, 8}, {9, 10, 7, 12}, {13, 14, 11, 15}};
  struct Case {
    int row, column;
    bool moves;
  };
  const Case cases[] = {
      {1, 1, true},    // hole to the right
      {1, 3, true},    // hole to the left
      {0, 2, true},    // hole below
      {2, 2, true},    // hole above
      {0, 1, false},   // diagonal
      {2, 3, false},   // diagonal
      {1, 2, false},   // the hole itself
      {3, 3, false},   // far away; the fifth row and column hold 0 but are not the board
  };
  for (const Case& c : cases) {
    // A successful slide moves the hole, so each case gets its own board.
    PuzzleState s = GameBoard(layout);
    // The number is read before the click, since a move leaves 0 in this cell.
    const int tile = s.Board[c.row][c.column];
    EXPECT_EQ(SlideTile(s, c.row, c.column), c.moves) << c.row << "," << c.column;
    if (c.moves) {
      EXPECT_EQ(s.Board[1][2], tile);
      EXPECT_EQ(s.Board[c.row][c.column], 0);
    }
  }
}

TEST(PlayerMoves, EdgeTilesOfTheSmallBoardNeverMoveOutward) {
  // The hole in a corner; the fifth column and row hold 0 but are outside the board.
  const int layout[4][4] = {{0, 1, 2, 3}, {4, 5, 6, 7}, {8, 9, 10, 11}, {12, 13, 14, 15}};
  PuzzleState s = GameBoard(layout);
  // The cell to the right of this tile is in the unused fifth column and holds 0. The limit must
  // be BoardSize, not the array size, or the tile would slide off the board.
  EXPECT_FALSE(SlideTile(s, 0, 3));
  EXPECT_FALSE(SlideTile(s, 3, 0));
  EXPECT_FALSE(SlideTile(s, 3, 3));
  ExpectUnusedCellsZero(s);
}

TEST(PlayerMoves, SolvedTestIgnoresTheCorner) {
  const int solvedWithHole[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 0}};
  PuzzleState s = GameBoard(solvedWithHole);
  EXPECT_TRUE(IsBoardSolved(s));
  s.Board[3][3] = 16;
  EXPECT_TRUE(IsBoardSolved(s));
  // Even a number that is already on the board is accepted in the corner, because only the other
  // cells are compared.
  s.Board[3][3] = 7;
  EXPECT_TRUE(IsBoardSolved(s));
  std::swap(s.Board[0][0], s.Board[0][1]);
  EXPECT_FALSE(IsBoardSolved(s));
}

// Runs the win in its order: the board is completed first, then the result is recorded from the
// clock. Each recording raises the level by one.
TEST(PlayerMoves, WinBookkeepingAcrossTwoLevels) {
  const int solved[4][4] = {{1, 2, 3, 4}, {5, 6, 7, 8}, {9, 10, 11, 12}, {13, 14, 15, 0}};
  PuzzleState s = GameBoard(solved);
  s.PuzzleActive = true;
  s.PictureIndex = 3;
  s.ClockMinutes = 2;

  CompleteSolvedGame(s);
  EXPECT_EQ(s.Board[3][3], 16);
  EXPECT_FALSE(s.PuzzleActive);
  EXPECT_TRUE(s.GameSolved);
  TopScoreTable& first = RecordGameResult(s);
  // The addresses are compared to show that the table inside the state is returned and not a copy.
  EXPECT_EQ(&first, &s.TopScores4);
  EXPECT_EQ(s.CurrentScore.Level, 1);
  EXPECT_EQ(s.CurrentScore.Seconds, 120);
  EXPECT_EQ(NextPictureIndex(s.PictureIndex), 1);

  s.ClockMinutes = 5;
  s.ClockSeconds = 30;
  RecordGameResult(s);
  EXPECT_EQ(s.CurrentScore.Level, 2);
  // 5*60 + 30 = 330; the clock is read anew at each recording, and nothing is added from the level
  // before.
  EXPECT_EQ(s.CurrentScore.Seconds, 330);

  // Hours count 3600 seconds each, also past a day.
  const std::tuple<int, int, int, int> clocks[] = {
      {1, 0, 0, 3600}, {2, 5, 30, 7530}, {25, 59, 59, 93599}, {100, 0, 1, 360001}};
  for (const auto& [hours, minutes, seconds, total] : clocks) {
    s.ClockHours = hours;
    s.ClockMinutes = minutes;
    s.ClockSeconds = seconds;
    RecordGameResult(s);
    // 2h 5m 30s is 7200 + 300 + 30 = 7530, and 25 hours are not cut to one.
    EXPECT_EQ(s.CurrentScore.Seconds, total) << hours << "h " << minutes << "m " << seconds << "s";
  }

  s.BoardSize = 5;
  // The table is chosen by the board size at the time of the call, so changing the size is enough
  // to switch tables.
  EXPECT_EQ(&RecordGameResult(s), &s.TopScores5);
}

TEST(PlayerMoves, NameIsCutToTwentyBytes) {
  PuzzleState s;
  SetCurrentScoreName(s, "abcdefghijklmnopqrstuvwxyz", 26);
  EXPECT_EQ(s.CurrentScore.NameLength, 20);
  // The text is built with an explicit length, so the check does not depend on a terminator after
  // the twentieth byte.
  EXPECT_EQ(std::string(s.CurrentScore.Name, 20), "abcdefghijklmnopqrst");
}

}  // namespace
