// The draw grid: cell geometry of both board sizes, the cell under a point, one
// OnDrawCell per visible cell, black separators, and a one-cell repaint.

#include <gtest/gtest.h>

#include <QPainter>
#include <QTest>

#include <utility>
#include <vector>

#include "SaverTestSupport.h"
#include "forms/qt/QtDrawGrid.h"

namespace {

struct BoardGrid {
  int Size, CellWidth, CellHeight, LastVisibleWidth, LastVisibleHeight;
};
void PrintTo(const BoardGrid& board, std::ostream* out) { *out << board.Size << "x" << board.Size; }

// The board grid as the full-screen window sets it up: 360 x 460 with a plain border.
void SetUpBoard(QtDrawGrid& grid, const BoardGrid& board) {
  grid.resize(360, 460);
  grid.SetFixedCols(board.Size - 1);
  grid.SetFixedRows(board.Size - 1);
  grid.SetColCount(board.Size);
  grid.SetRowCount(board.Size);
  grid.SetDefaultColWidth(board.CellWidth);
  grid.SetDefaultRowHeight(board.CellHeight);
  grid.SetGridLineWidth(1);
}

QColor CellColour(int column, int row) { return QColor(40 + 40 * column, 40 + 40 * row, 200); }

class DrawGridBoards : public ::testing::TestWithParam<BoardGrid> {};

TEST_P(DrawGridBoards, CellsFollowThePitchAndTheLastAreCutByTheClientEdge) {
  const BoardGrid board = GetParam();
  QtDrawGrid grid;
  SetUpBoard(grid, board);
  EXPECT_EQ(grid.ClientRect(), QRect(1, 1, 358, 458));
  const int last = board.Size - 1;
  EXPECT_EQ(grid.CellRect(1, 2), QRect(board.CellWidth + 1, 2 * (board.CellHeight + 1),
                                       board.CellWidth, board.CellHeight));
  const QRect lastCell = grid.CellRect(last, last);
  EXPECT_EQ(358 - lastCell.left(), board.LastVisibleWidth);
  EXPECT_EQ(458 - lastCell.top(), board.LastVisibleHeight);
}

TEST_P(DrawGridBoards, CellUnderPointCountsTheSeparatorToTheCellBefore) {
  const BoardGrid board = GetParam();
  QtDrawGrid grid;
  SetUpBoard(grid, board);
  const int w = board.CellWidth, h = board.CellHeight, last = board.Size - 1;
  struct Case {
    int x, y, column, row;
  } cases[] = {
      {0, 0, 0, 0},
      {w - 1, h - 1, 0, 0},
      {w, h, 0, 0},  // on the separators after cell (0, 0)
      {w + 1, h + 1, 1, 1},
      {2 * (w + 1), 0, 2, 0},
      {357, 457, last, last},  // last client pixel: the cut-off last cell
  };
  for (const Case& c : cases) {
    int column = -9, row = -9;
    EXPECT_TRUE(grid.MouseToCell(c.x, c.y, column, row)) << c.x << "," << c.y;
    EXPECT_EQ(column, c.column) << c.x << "," << c.y;
    EXPECT_EQ(row, c.row) << c.x << "," << c.y;
  }
  int column, row;
  EXPECT_FALSE(grid.MouseToCell(-1, 5, column, row));
  EXPECT_FALSE(grid.MouseToCell(board.Size * (w + 1), 5, column, row));
}

TEST_P(DrawGridBoards, FullPaintCallsOnDrawCellOncePerCellAndLeavesSeparatorsBlack) {
  const BoardGrid board = GetParam();
  QtDrawGrid grid;
  SetUpBoard(grid, board);
  std::vector<QPoint> calls;
  grid.OnDrawCell = [&](int column, int row, const QRect& rect, QPainter& canvas) {
    calls.emplace_back(column, row);
    EXPECT_EQ(rect, grid.CellRect(column, row));
    canvas.fillRect(rect, CellColour(column, row));
  };
  const QImage image = grid.grab().toImage();
  EXPECT_EQ(static_cast<int>(calls.size()), board.Size * board.Size);

  const int w = board.CellWidth, h = board.CellHeight;
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));                 // border
  EXPECT_EQ(image.pixelColor(359, 459), QColor(Qt::black));             // border
  EXPECT_EQ(image.pixelColor(1 + w, 1 + h / 2), QColor(Qt::black));     // vertical separator
  EXPECT_EQ(image.pixelColor(1 + w / 2, 1 + h), QColor(Qt::black));     // horizontal separator
  EXPECT_EQ(image.pixelColor(1, 1), CellColour(0, 0));
  EXPECT_EQ(image.pixelColor(1 + w + 1, 1 + h + 1), CellColour(1, 1));
  EXPECT_EQ(image.pixelColor(358, 458), CellColour(board.Size - 1, board.Size - 1));
}

INSTANTIATE_TEST_SUITE_P(BothBoards, DrawGridBoards,
                         ::testing::Values(BoardGrid{5, 72, 92, 66, 86}, BoardGrid{4, 90, 115, 85, 110}));

// A 5 x 5 board on screen, fully painted, that records the cells it paints after that.
class ShownGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpBoard(grid, {5, 72, 92, 66, 86});
    grid.OnDrawCell = [this](int column, int row, const QRect& rect, QPainter& canvas) {
      calls.emplace_back(column, row);
      canvas.fillRect(rect, Qt::white);
    };
    grid.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&grid));
    QTest::qWait(20);
    calls.clear();
  }

  QtDrawGrid grid;
  std::vector<QPoint> calls;
};

TEST_F(ShownGrid, InvalidatedCellIsTheOnlyOneRepainted) {
  grid.InvalidateCell(2, 3);
  grid.InvalidateCell(4, 4);
  ASSERT_TRUE(WaitUntil([&] { return calls.size() >= 2; }));
  QTest::qWait(20);
  ASSERT_EQ(calls.size(), size_t{2});
  EXPECT_TRUE((calls[0] == QPoint(2, 3) && calls[1] == QPoint(4, 4)) ||
              (calls[0] == QPoint(4, 4) && calls[1] == QPoint(2, 3)));
}

// A replay step repaints its two neighbouring cells before it returns, and no other.
TEST_F(ShownGrid, RepaintCellsPaintsBothNeighboursAtOnce) {
  const std::pair<QPoint, QPoint> steps[] = {{{3, 4}, {4, 4}}, {{4, 3}, {4, 4}}, {{0, 0}, {0, 1}}};
  for (const auto& [first, second] : steps) {
    calls.clear();
    grid.RepaintCells(grid.VisibleCellRect(first.x(), first.y()),
                      grid.VisibleCellRect(second.x(), second.y()));
    ASSERT_EQ(calls.size(), size_t{2});
    EXPECT_EQ(calls[0], first);
    EXPECT_EQ(calls[1], second);
  }
}

TEST(DrawGrid, MouseDownReportsClientPixels) {
  QtDrawGrid grid;
  SetUpBoard(grid, {4, 90, 115, 85, 110});
  QPoint seen(-1, -1);
  Qt::MouseButton button = Qt::NoButton;
  grid.OnMouseDown = [&](Qt::MouseButton b, Qt::KeyboardModifiers, int x, int y) {
    button = b;
    seen = QPoint(x, y);
  };
  QTest::mousePress(&grid, Qt::RightButton, {}, QPoint(92, 117));
  EXPECT_EQ(button, Qt::RightButton);
  EXPECT_EQ(seen, QPoint(91, 116));
  int column, row;
  ASSERT_TRUE(grid.MouseToCell(seen.x(), seen.y(), column, row));
  EXPECT_EQ(QPoint(column, row), QPoint(1, 1));
}

}  // namespace

// A painter of its own takes over every repaint (with the region asked for) and Qt paints
// no cell; giving the drawing back brings OnDrawCell back.
TEST_F(ShownGrid, NativePaintingTakesOverEveryRepaintUntilGivenBack) {
  std::vector<QRegion> native;
  grid.SetNativePainting([&](const QRegion& dirty) { native.push_back(dirty); });
  EXPECT_EQ(grid.paintEngine(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return !native.empty(); }));  // the whole grid, once
  native.clear();
  calls.clear();

  grid.InvalidateCell(2, 3);
  ASSERT_TRUE(WaitUntil([&] { return !native.empty(); }));
  EXPECT_EQ(native.back(), QRegion(grid.VisibleCellRect(2, 3)));
  grid.RepaintCells(grid.VisibleCellRect(3, 4), grid.VisibleCellRect(4, 4));
  EXPECT_EQ(native.back().boundingRect(), grid.VisibleCellRect(3, 4) | grid.VisibleCellRect(4, 4));
  QTest::qWait(20);
  EXPECT_TRUE(calls.empty());

  grid.SetNativePainting(nullptr);
  native.clear();
  ASSERT_TRUE(WaitUntil([&] { return calls.size() >= 25; }));  // Qt repaints the whole grid
  EXPECT_TRUE(native.empty());
}
