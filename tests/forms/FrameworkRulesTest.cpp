// The parts of the forms framework the full-screen window stands on, on the display-less
// back end: the draw grid's geometry and painting, static texts that size themselves,
// bitmaps from the resources, and timers.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "BoardGrid.h"
#include "forms/Forms.h"
#include "forms/Grids.h"
#include "forms/Timers.h"
#include "null/NullForms.h"

namespace {

// Checks the grid, static texts, bitmaps and timers without a screen, by reading back geometry or
// the drawing commands that NullForms::Paint returns as text. The grid tests run once per board:
// each takes its BoardGrid, applies it with SetUpBoard and derives the expected numbers from the
// cell size plus one separator pixel. The form is declared before the grid because members are
// built in that order and the grid's constructor needs it. The other tests build their own
// objects.
class GridRules : public ::testing::TestWithParam<BoardGrid> {
 protected:
  TForm form;
  TDrawGrid& grid = *new TDrawGrid(form);
};

// CellRect counts from the client area's corner, VisibleCellRect from the control's, one border
// pixel further out. On the five board the last column starts at 1 + 4 * 73 = 293 and the client
// area ends at 359, which leaves 66 of its 72 pixels.
TEST_P(GridRules, CellsFollowThePitchAndTheLastAreCutByTheClientEdge) {
  const BoardGrid board = GetParam();
  SetUpBoard(grid, board);
  EXPECT_EQ(grid.ClientRect(), (TRect{1, 1, 358, 458}));
  const int w = board.CellWidth, h = board.CellHeight, last = board.Size - 1;
  EXPECT_EQ(grid.CellRect(1, 2), (TRect{w + 1, 2 * (h + 1), w, h}));
  EXPECT_EQ(grid.VisibleCellRect(last, last),
            (TRect{1 + last * (w + 1), 1 + last * (h + 1), board.LastVisibleWidth,
                   board.LastVisibleHeight}));
}

// The expected column is x divided by the pitch, rounded down: with cells of 72, x = 72 gives 0
// and x = 73 gives 1. A point outside in one direction only still gives -1 for both column and
// row.
TEST_P(GridRules, CellUnderPointCountsTheSeparatorToTheCellBefore) {
  const BoardGrid board = GetParam();
  SetUpBoard(grid, board);
  const int w = board.CellWidth, h = board.CellHeight, last = board.Size - 1;
  struct Case {
    int x, y;
    bool inCell;
    int column, row;
  } cases[] = {
      {0, 0, true, 0, 0},
      {w - 1, h - 1, true, 0, 0},
      {w, h, true, 0, 0},  // on the separators after cell (0, 0)
      {w + 1, h + 1, true, 1, 1},
      {2 * (w + 1), 0, true, 2, 0},
      {357, 457, true, last, last},  // the last client pixel: the cut-off last cell
      {-1, 5, false, -1, -1},
      {board.Size * (w + 1), 5, false, -1, -1},
  };
  for (const Case& c : cases) {
    // Starts at -9 so that a miss must really write -1.
    int column = -9, row = -9;
    EXPECT_EQ(grid.MouseToCell(c.x, c.y, column, row), c.inCell) << c.x << "," << c.y;
    EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
  }
}

// Every cell once, at its rectangle, then black on the separators and past the last
// cell; nothing drawn outside the client area.
TEST_P(GridRules, APaintDrawsEachCellOnceThenBlackBetween) {
  const BoardGrid board = GetParam();
  SetUpBoard(grid, board);
  int cells = 0;
  grid.OnDrawCell = [&](int column, int row, const TRect& rect, TCanvas& canvas) {
    ++cells;
    EXPECT_EQ(rect, grid.CellRect(column, row));
    // Red sets the cells apart from the black that must follow: the last command drawn has to end
    // in #000000.
    canvas.Brush.Color = clRed;
    canvas.FillRect(rect);
  };
  const std::vector<std::string> drawing = NullForms::Paint(grid);
  EXPECT_EQ(cells, board.Size * board.Size);
  const int w = board.CellWidth;
  // The separator after column 0, one pixel wide over the full client height of 458; on the five
  // board it stands at x = 72.
  EXPECT_NE(std::find(drawing.begin(), drawing.end(),
                      "fill " + std::to_string(w) + ",0,1,458 #000000"),
            drawing.end());
  EXPECT_EQ(drawing.back().substr(drawing.back().size() - 7), "#000000");
}

INSTANTIATE_TEST_SUITE_P(BothBoards, GridRules,
                         ::testing::Values(kBoard5, kBoard4));

TEST(FrameworkRules, AnAutoSizedTextTakesItsCaptionsSizeAndKeepsItWhenEmptied) {
  TForm form;
  auto* text = new TStaticText(form);
  text->SetFont({"MS Sans Serif", 12, fwBold, clAqua});
  text->SetBounds(10, 20, 0, 0);
  text->SetCaption("H\rA\rT\rEsc");
  // Each \r starts a new line: four lines of font height 12, as wide as the longest, "Esc".
  EXPECT_EQ(text->BoundsRect(), (TRect{10, 20, 3 * NullForms::kCharWidth, 4 * 12}));
  text->SetCaption("");
  EXPECT_EQ(text->BoundsRect(), (TRect{10, 20, 3 * NullForms::kCharWidth, 4 * 12}));

  auto* fixed = new TStaticText(form);
  // Turned off before the caption is set, or the text would resize itself.
  fixed->SetAutoSize(false);
  fixed->SetBounds(-2, 264, 25, 57);
  fixed->SetCaption("New Game\rScreen Saver");
  EXPECT_EQ(fixed->BoundsRect(), (TRect{-2, 264, 25, 57}));
}

TEST(FrameworkRules, BitmapsComeFromTheResourcesAndCopiesShareThem) {
  TBitmap whole;
  ASSERT_TRUE(whole.LoadFromResourceName("A00"));
  EXPECT_EQ(whole.Width(), 108);
  EXPECT_EQ(whole.Height(), 138);
  TBitmap copy = whole;
  // The same peer, not merely an equal picture.
  EXPECT_EQ(copy.Peer(), whole.Peer());
  TBitmap missing;
  EXPECT_FALSE(missing.LoadFromResourceName("D00"));
  EXPECT_TRUE(missing.Empty());
}

TEST(FrameworkRules, TimersTickWhileEnabled) {
  TTimer timer;
  int ticks = 0;
  // The timer is never enabled here, so the single tick also shows that it starts enabled.
  timer.OnTimer = [&] { ++ticks; };
  EXPECT_EQ(timer.Interval(), 1000);
  NullForms::TickTimers();
  timer.SetEnabled(false);
  NullForms::TickTimers();
  EXPECT_EQ(ticks, 1);
}

}  // namespace
