/*
 * Lays out equal cells and paints them through OnDrawCell, filling black around them. The setters
 * clamp counts and sizes to zero or more, and the layout setters report a Style change. CellRect,
 * MouseToCell and PaintArea share one pitch, the cell size plus its separator, and work in client
 * pixels; VisibleCellRect adds the border offset.
 */
#include "forms/Grids.h"

#include <algorithm>

TDrawGrid::TDrawGrid(TControl& parent) : TControl(TKind::DrawGrid, &parent) {
  Changed(TProperty::Style);
}

void TDrawGrid::SetColCount(int count) {
  colCount_ = std::max(count, 0);
  Changed(TProperty::Style);
}
void TDrawGrid::SetRowCount(int count) {
  rowCount_ = std::max(count, 0);
  Changed(TProperty::Style);
}
void TDrawGrid::SetFixedCols(int count) { fixedCols_ = std::max(count, 0); }
void TDrawGrid::SetFixedRows(int count) { fixedRows_ = std::max(count, 0); }
void TDrawGrid::SetDefaultColWidth(int width) {
  colWidth_ = std::max(width, 0);
  Changed(TProperty::Style);
}
void TDrawGrid::SetDefaultRowHeight(int height) {
  rowHeight_ = std::max(height, 0);
  Changed(TProperty::Style);
}
void TDrawGrid::SetGridLineWidth(int width) {
  lineWidth_ = std::max(width, 0);
  Changed(TProperty::Style);
}

TRect TDrawGrid::ClientRect() const {
  return {kBorder, kBorder, std::max(0, Width() - 2 * kBorder),
          std::max(0, Height() - 2 * kBorder)};
}

TRect TDrawGrid::CellRect(int column, int row) const {
  return {column * (colWidth_ + lineWidth_), row * (rowHeight_ + lineWidth_), colWidth_,
          rowHeight_};
}

bool TDrawGrid::MouseToCell(int x, int y, int& column, int& row) const {
  column = row = -1;
  const int pitchX = colWidth_ + lineWidth_;
  const int pitchY = rowHeight_ + lineWidth_;
  if (x < 0 || y < 0 || pitchX <= 0 || pitchY <= 0) return false;
  // The pitch includes the separator, so with 64-pixel cells and 1-pixel lines x = 64 still
  // belongs to column 0 and x = 65 starts column 1.
  const int c = x / pitchX;
  const int r = y / pitchY;
  if (c >= colCount_ || r >= rowCount_) return false;
  column = c;
  row = r;
  return true;
}

TRect TDrawGrid::VisibleCellRect(int column, int row) const {
  TRect cell = CellRect(column, row);
  // Moves the cell from client pixels to the control's pixels, the ones ClientRect uses, before
  // the two are intersected.
  cell.Left += kBorder;
  cell.Top += kBorder;
  return Intersect(cell, ClientRect());
}

void TDrawGrid::PaintArea(TCanvas& canvas, const TRect& area) {
  const TRect client = ClientRect();
  const TRect paint = Intersect(area, {0, 0, client.Width, client.Height});
  if (paint.Empty()) return;
  const int pitchX = colWidth_ + lineWidth_;
  const int pitchY = rowHeight_ + lineWidth_;
  canvas.Brush.Color = clBlack;
  // With no handler or a zero pitch no cell can be drawn; returning here also keeps the divisions
  // below from dividing by zero.
  if (!OnDrawCell || pitchX <= 0 || pitchY <= 0) {
    canvas.FillRect(paint);
    return;
  }
  // Each pixel once: the cells that meet the area, then black between and after them.
  const int firstColumn = paint.Left / pitchX;
  const int lastColumn = std::min(colCount_ - 1, (paint.Right() - 1) / pitchX);
  const int firstRow = paint.Top / pitchY;
  const int lastRow = std::min(rowCount_ - 1, (paint.Bottom() - 1) / pitchY);
  for (int r = firstRow; r <= lastRow; ++r)
    for (int c = firstColumn; c <= lastColumn; ++c)
      if (const TRect cell = CellRect(c, r); !Intersect(cell, paint).Empty())
        OnDrawCell(c, r, cell, canvas);

  // OnDrawCell drew on this same canvas and may have changed the brush.
  canvas.Brush.Color = clBlack;
  const auto fill = [&](const TRect& part) {
    if (const TRect inside = Intersect(part, paint); !inside.Empty()) canvas.FillRect(inside);
  };
  for (int c = firstColumn; c <= lastColumn; ++c)
    fill({c * pitchX + colWidth_, paint.Top, lineWidth_, paint.Height});
  for (int r = firstRow; r <= lastRow; ++r)
    fill({paint.Left, r * pitchY + rowHeight_, paint.Width, lineWidth_});
  // With 5 columns of pitch 65 the cells end at 325, so an area from 300 to 400 gets 75 black
  // pixels here.
  fill({colCount_ * pitchX, paint.Top, std::max(0, paint.Right() - colCount_ * pitchX), paint.Height});
  fill({paint.Left, rowCount_ * pitchY, paint.Width, std::max(0, paint.Bottom() - rowCount_ * pitchY)});
}
