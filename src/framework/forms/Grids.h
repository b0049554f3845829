#pragma once
// TDrawGrid: a grid of cells that paints nothing itself. Every cell is painted by
// OnDrawCell, which must cover the whole cell; the grid only lays the cells out and fills
// what lies between them (separators, border, the space after the last cell) with black.
//
// Geometry: a one-pixel plain border, so the client area starts at (1, 1) of the control
// and is two pixels smaller than it in each direction. Cell (column c, row r) has its
// top-left corner at (c * (DefaultColWidth + GridLineWidth), r * (DefaultRowHeight +
// GridLineWidth)) in client pixels; each cell is followed by a separator of
// GridLineWidth pixels. The grid never scrolls: cells that do not fit are cut off by the
// client edge. Fixed cells take no selection, and the grid shows none.

#include <functional>

#include "forms/Controls.h"

class TDrawGrid : public TControl {
 public:
  static constexpr int kBorder = 1;

  explicit TDrawGrid(TControl& parent);

  int ColCount() const { return colCount_; }
  int RowCount() const { return rowCount_; }
  int FixedCols() const { return fixedCols_; }
  int FixedRows() const { return fixedRows_; }
  int DefaultColWidth() const { return colWidth_; }
  int DefaultRowHeight() const { return rowHeight_; }
  int GridLineWidth() const { return lineWidth_; }
  void SetColCount(int count);
  void SetRowCount(int count);
  void SetFixedCols(int count);
  void SetFixedRows(int count);
  void SetDefaultColWidth(int width);
  void SetDefaultRowHeight(int height);
  void SetGridLineWidth(int width);

  // The client area in the control's pixels: the control without its border.
  TRect ClientRect() const;
  // A cell's rectangle in client pixels, without the separator after it.
  TRect CellRect(int column, int row) const;
  // The cell whose span (cell plus the separator after it) holds the client point;
  // false, and -1 in both, when the point lies in no cell.
  bool MouseToCell(int x, int y, int& column, int& row) const;
  // The part of a cell inside the client area, in the control's pixels; empty when hidden.
  TRect VisibleCellRect(int column, int row) const;

  // Column, row, the cell's rectangle in client pixels and a canvas whose origin is the
  // client origin, cut off at the client edge.
  std::function<void(int column, int row, const TRect& rect, TCanvas& canvas)> OnDrawCell;
  // A button pressed over the grid, at client pixels.
  std::function<void(TMouseButton button, TShiftState shift, int x, int y)> OnMouseDown;

  // For back ends: paints, through OnDrawCell, every cell that meets `area` (client
  // pixels) on a canvas in client pixels, then black where no cell lies within `area`.
  void PaintArea(TCanvas& canvas, const TRect& area);

 private:
  int colCount_ = 5;
  int rowCount_ = 5;
  int fixedCols_ = 1;
  int fixedRows_ = 1;
  int colWidth_ = 64;
  int rowHeight_ = 24;
  int lineWidth_ = 1;
};
