// The draw grid on the Qt back end: one OnDrawCell per visible cell with black
// separators, a partial repaint that paints only its cells, the mouse in client pixels,
// and the X server's drawing taking over. (Its geometry: tests/forms/FrameworkRulesTest.)

#include <gtest/gtest.h>

#include <QTest>

#include <utility>
#include <vector>

#include "../forms/BoardGrid.h"
#include "SaverTestSupport.h"

namespace {

TColor CellColour(int column, int row) {
  return static_cast<TColor>((40 + 40 * column) | (40 + 40 * row) << 8 | 200 << 16);
}

class DrawGridBoards : public ::testing::TestWithParam<BoardGrid> {};

TEST_P(DrawGridBoards, FullPaintCallsOnDrawCellOncePerCellAndLeavesSeparatorsBlack) {
  const BoardGrid board = GetParam();
  TForm form;
  auto& grid = *new TDrawGrid(form);
  SetUpBoard(grid, board);
  std::vector<QPoint> calls;
  grid.OnDrawCell = [&](int column, int row, const TRect& rect, TCanvas& canvas) {
    calls.emplace_back(column, row);
    EXPECT_EQ(rect, grid.CellRect(column, row));
    canvas.Brush.Color = CellColour(column, row);
    canvas.FillRect(rect);
  };
  const QImage image = Q(&grid)->grab().toImage();
  EXPECT_EQ(static_cast<int>(calls.size()), board.Size * board.Size);

  const int w = board.CellWidth, h = board.CellHeight;
  const auto colour = [](TColor c) { return QtColour(c); };
  EXPECT_EQ(image.pixelColor(0, 0), QColor(Qt::black));              // border
  EXPECT_EQ(image.pixelColor(359, 459), QColor(Qt::black));          // border
  EXPECT_EQ(image.pixelColor(1 + w, 1 + h / 2), QColor(Qt::black));  // vertical separator
  EXPECT_EQ(image.pixelColor(1 + w / 2, 1 + h), QColor(Qt::black));  // horizontal separator
  EXPECT_EQ(image.pixelColor(1, 1), colour(CellColour(0, 0)));
  EXPECT_EQ(image.pixelColor(1 + w + 1, 1 + h + 1), colour(CellColour(1, 1)));
  EXPECT_EQ(image.pixelColor(358, 458), colour(CellColour(board.Size - 1, board.Size - 1)));
}

INSTANTIATE_TEST_SUITE_P(BothBoards, DrawGridBoards,
                         ::testing::Values(kBoard5, kBoard4));

TRect Union(const TRect& a, const TRect& b) {
  const QRect both = QtRect(a) | QtRect(b);
  return {both.x(), both.y(), both.width(), both.height()};
}

// A 5 x 5 board on screen, fully painted, that records the cells it paints after that.
class ShownGrid : public ::testing::Test {
 protected:
  void SetUp() override {
    SetUpBoard(grid, kBoard5);
    grid.OnDrawCell = [this](int column, int row, const TRect& rect, TCanvas& canvas) {
      calls.emplace_back(column, row);
      canvas.Brush.Color = 0xFFFFFF;
      canvas.FillRect(rect);
    };
    form.SetBounds(0, 0, 400, 500);
    form.SetBorderStyle(TBorderStyle::bsNone);
    Q(&form)->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Q(&form)));
    QTest::qWait(20);
    calls.clear();
  }

  TForm form;
  TDrawGrid& grid = *new TDrawGrid(form);
  std::vector<QPoint> calls;
};

TEST_F(ShownGrid, ARepaintOfOneCellPaintsThatCellOnly) {
  grid.RepaintRect(grid.VisibleCellRect(2, 3));
  ASSERT_EQ(calls.size(), size_t{1});
  EXPECT_EQ(calls[0], QPoint(2, 3));
}

// A replay step repaints its two neighbouring cells before it returns, and no other.
TEST_F(ShownGrid, ARepaintOfTwoNeighboursPaintsBothAtOnce) {
  const std::pair<QPoint, QPoint> steps[] = {{{3, 4}, {4, 4}}, {{4, 3}, {4, 4}}, {{0, 0}, {0, 1}}};
  for (const auto& [first, second] : steps) {
    calls.clear();
    grid.RepaintRect(Union(grid.VisibleCellRect(first.x(), first.y()),
                           grid.VisibleCellRect(second.x(), second.y())));
    ASSERT_EQ(calls.size(), size_t{2});
    EXPECT_EQ(calls[0], first);
    EXPECT_EQ(calls[1], second);
  }
}

TEST_F(ShownGrid, MouseDownReportsClientPixels) {
  grid.SetColCount(4);
  grid.SetRowCount(4);
  grid.SetDefaultColWidth(90);
  grid.SetDefaultRowHeight(115);
  QPoint seen(-1, -1);
  TMouseButton button = TMouseButton::mbLeft;
  grid.OnMouseDown = [&](TMouseButton b, TShiftState, int x, int y) {
    button = b;
    seen = QPoint(x, y);
  };
  QTest::mousePress(Q(&grid), Qt::RightButton, {}, QPoint(92, 117));
  EXPECT_EQ(button, TMouseButton::mbRight);
  EXPECT_EQ(seen, QPoint(91, 116));
  int column, row;
  ASSERT_TRUE(grid.MouseToCell(seen.x(), seen.y(), column, row));
  EXPECT_EQ(QPoint(column, row), QPoint(1, 1));

  QTest::mouseRelease(Q(&grid), Qt::RightButton, {}, QPoint(92, 117));
  QTest::mouseClick(Q(&grid), Qt::MiddleButton, {}, QPoint(5, 5));
  EXPECT_EQ(button, TMouseButton::mbMiddle);
}

// A painter of its own takes over every repaint (with the region asked for) and Qt paints
// no cell; giving the drawing back brings OnDrawCell back.
TEST_F(ShownGrid, NativePaintingTakesOverEveryRepaintUntilGivenBack) {
  std::vector<QRegion> native;
  QtDrawGrid* widget = Q(&grid);
  widget->winId();  // a window of its own, as the X server's drawing gives it
  widget->SetNativePainting([&](const QRegion& dirty) { native.push_back(dirty); });
  EXPECT_EQ(widget->paintEngine(), nullptr);
  ASSERT_TRUE(WaitUntil([&] { return !native.empty(); }));  // the whole grid, once
  native.clear();
  calls.clear();

  grid.RepaintRect(grid.VisibleCellRect(2, 3));
  ASSERT_FALSE(native.empty());
  EXPECT_EQ(native.back(), QRegion(QtRect(grid.VisibleCellRect(2, 3))));
  grid.RepaintRect(Union(grid.VisibleCellRect(3, 4), grid.VisibleCellRect(4, 4)));
  EXPECT_EQ(native.back().boundingRect(),
            QtRect(grid.VisibleCellRect(3, 4)) | QtRect(grid.VisibleCellRect(4, 4)));
  QTest::qWait(20);
  EXPECT_TRUE(calls.empty());

  widget->SetNativePainting(nullptr);
  native.clear();
  ASSERT_TRUE(WaitUntil([&] { return calls.size() >= 25; }));  // Qt repaints the whole grid
  EXPECT_TRUE(native.empty());
}

}  // namespace
