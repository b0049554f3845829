#include "forms/qt/QtDrawGrid.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

namespace {
constexpr int kBorder = 1;
}

QtDrawGrid::QtDrawGrid(QWidget* parent) : QWidget(parent) {
  // Every pixel is painted by paintEvent, so Qt need not clear behind it nor repaint
  // the window beneath when only a cell changes.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // Mouse events over the grid belong to the grid, never to the window behind it.
  setAttribute(Qt::WA_NoMousePropagation);
  setFocusPolicy(Qt::NoFocus);
}

void QtDrawGrid::SetColCount(int count) { colCount_ = std::max(count, 0); LayoutChanged(); }
void QtDrawGrid::SetRowCount(int count) { rowCount_ = std::max(count, 0); LayoutChanged(); }
void QtDrawGrid::SetFixedCols(int count) { fixedCols_ = std::max(count, 0); }
void QtDrawGrid::SetFixedRows(int count) { fixedRows_ = std::max(count, 0); }
void QtDrawGrid::SetDefaultColWidth(int width) { colWidth_ = std::max(width, 0); LayoutChanged(); }
void QtDrawGrid::SetDefaultRowHeight(int height) { rowHeight_ = std::max(height, 0); LayoutChanged(); }
void QtDrawGrid::SetGridLineWidth(int width) { lineWidth_ = std::max(width, 0); LayoutChanged(); }

void QtDrawGrid::LayoutChanged() { update(); }

QRect QtDrawGrid::ClientRect() const {
  return rect().adjusted(kBorder, kBorder, -kBorder, -kBorder);
}

QRect QtDrawGrid::CellRect(int column, int row) const {
  return QRect(column * (colWidth_ + lineWidth_), row * (rowHeight_ + lineWidth_), colWidth_,
               rowHeight_);
}

bool QtDrawGrid::MouseToCell(int x, int y, int& column, int& row) const {
  column = row = -1;
  const int pitchX = colWidth_ + lineWidth_;
  const int pitchY = rowHeight_ + lineWidth_;
  if (x < 0 || y < 0 || pitchX <= 0 || pitchY <= 0) return false;
  const int c = x / pitchX;
  const int r = y / pitchY;
  if (c >= colCount_ || r >= rowCount_) return false;
  column = c;
  row = r;
  return true;
}

QRect QtDrawGrid::VisibleCellRect(int column, int row) const {
  return CellRect(column, row).translated(kBorder, kBorder) & ClientRect();
}

void QtDrawGrid::InvalidateCell(int column, int row) {
  const QRect visible = VisibleCellRect(column, row);
  if (!visible.isEmpty()) update(visible);
}

void QtDrawGrid::RepaintCells(const QRect& first, const QRect& second) {
  const QRect box = first | second;
  if (!box.isEmpty()) repaint(box);
}

void QtDrawGrid::SetNativePainting(NativePaintHandler paint) {
  nativePaint_ = std::move(paint);
  // Painted on screen with no paint engine: Qt sends the paint events but draws nothing.
  setAttribute(Qt::WA_PaintOnScreen, NativePainting());
  update();
}

QPaintEngine* QtDrawGrid::paintEngine() const {
  return NativePainting() ? nullptr : QWidget::paintEngine();
}

void QtDrawGrid::paintEvent(QPaintEvent* event) {
  if (nativePaint_) {
    nativePaint_(event->region());
    return;
  }
  QPainter canvas(this);
  const QRegion& dirty = event->region();
  const QRect client = ClientRect();
  const int pitchX = colWidth_ + lineWidth_;
  const int pitchY = rowHeight_ + lineWidth_;
  const QRegion area = (dirty & client).translated(-kBorder, -kBorder);
  if (!OnDrawCell || pitchX <= 0 || pitchY <= 0 || area.isEmpty()) {
    for (const QRect& part : dirty) canvas.fillRect(part, Qt::black);
    return;
  }

  // Only the cells that meet the dirty region: a one-cell update paints one cell. Each
  // pixel is written once: the cells first, then black where no cell lies (border,
  // separators, beyond the last cell).
  canvas.translate(kBorder, kBorder);
  canvas.setClipRect(QRect(QPoint(0, 0), client.size()));
  QRegion uncovered = dirty;
  const QRect bounds = area.boundingRect();
  const int firstColumn = bounds.left() / pitchX;
  const int lastColumn = std::min(colCount_ - 1, bounds.right() / pitchX);
  const int firstRow = bounds.top() / pitchY;
  const int lastRow = std::min(rowCount_ - 1, bounds.bottom() / pitchY);
  for (int r = firstRow; r <= lastRow; ++r) {
    for (int c = firstColumn; c <= lastColumn; ++c) {
      const QRect cell = CellRect(c, r);
      if (!area.intersects(cell)) continue;
      OnDrawCell(c, r, cell, canvas);
      uncovered -= VisibleCellRect(c, r);
    }
  }
  if (uncovered.isEmpty()) return;
  canvas.resetTransform();
  canvas.setClipping(false);
  for (const QRect& part : uncovered) canvas.fillRect(part, Qt::black);
}

void QtDrawGrid::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (!OnMouseDown) return;
  const QPoint at = event->position().toPoint() - QPoint(kBorder, kBorder);
  OnMouseDown(event->button(), event->modifiers(), at.x(), at.y());
}
