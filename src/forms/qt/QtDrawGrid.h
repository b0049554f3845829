#pragma once
// QtDrawGrid: the widget behind the framework's TDrawGrid (forms/Grids.h), with the same
// geometry, and the hook of the X server's drawing (XcbBoardPainter). It paints nothing
// itself: every cell is painted by OnDrawCell, which must cover the whole cell; the grid
// only lays the cells out and fills what lies between them (separators, border, the space
// after the last cell) with black. Only the cells that meet a repaint are painted.

#include <QRect>
#include <QWidget>

#include <functional>

class QPainter;
class QPaintEngine;
class QRegion;

class QtDrawGrid : public QWidget {
  Q_OBJECT

 public:
  explicit QtDrawGrid(QWidget* parent = nullptr);

  // Column c, row r, the cell's rectangle in client pixels (without the separator),
  // and a painter whose origin is the client origin and whose clip is the client area.
  using DrawCellHandler = std::function<void(int column, int row, const QRect& rect, QPainter& canvas)>;
  // Button, modifiers and the position in client pixels.
  using MouseDownHandler =
      std::function<void(Qt::MouseButton button, Qt::KeyboardModifiers shift, int x, int y)>;

  DrawCellHandler OnDrawCell;
  MouseDownHandler OnMouseDown;

  // Region to draw, in widget pixels.
  using NativePaintHandler = std::function<void(const QRegion& dirty)>;
  // Hands the grid's drawing to a painter of its own that draws straight into the grid's
  // native window (XcbBoardPainter): every update, repaint and expose then ends in
  // `paint` instead of OnDrawCell, and Qt paints nothing of the grid, not even into the
  // window's backing store. An empty handler gives the drawing back to Qt.
  void SetNativePainting(NativePaintHandler paint);
  bool NativePainting() const { return static_cast<bool>(nativePaint_); }
  QPaintEngine* paintEngine() const override;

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

  // The client area in widget pixels: the widget without its one-pixel border.
  QRect ClientRect() const;
  // Cell rectangle in client pixels.
  QRect CellRect(int column, int row) const;
  // The cell whose span (cell plus the separator after it) holds the client point;
  // false when the point lies outside every cell.
  bool MouseToCell(int x, int y, int& column, int& row) const;
  // Asks for a repaint of one cell only (its visible part).
  void InvalidateCell(int column, int row);
  // Repaints at once the box that holds two visible cell rectangles (VisibleCellRect):
  // one rectangle for the two neighbouring cells of a step, painted before returning.
  void RepaintCells(const QRect& first, const QRect& second);
  // The part of a cell inside the client area, in widget pixels; empty when hidden.
  QRect VisibleCellRect(int column, int row) const;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  void LayoutChanged();

  int colCount_ = 5;
  int rowCount_ = 5;
  int fixedCols_ = 1;
  int fixedRows_ = 1;
  int colWidth_ = 64;
  int rowHeight_ = 24;
  int lineWidth_ = 1;
  NativePaintHandler nativePaint_;
};
