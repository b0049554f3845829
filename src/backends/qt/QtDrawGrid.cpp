#include "qt/QtDrawGrid.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>

#include <algorithm>

#include "forms/Grids.h"
#include "qt/QtForms.h"

QtDrawGrid::QtDrawGrid(TDrawGrid& grid, QWidget* parent) : QWidget(parent), grid_(grid) {
  // Every pixel is painted by paintEvent, so Qt need not clear behind it nor repaint
  // the window beneath when only a cell changes.
  setAttribute(Qt::WA_OpaquePaintEvent);
  setAttribute(Qt::WA_NoSystemBackground);
  // Mouse events over the grid belong to the grid, never to the window behind it.
  setAttribute(Qt::WA_NoMousePropagation);
  setFocusPolicy(Qt::NoFocus);
}

void QtDrawGrid::SetNativePainting(NativePaintHandler paint) {
  nativePaint_ = std::move(paint);
  // Painted on screen with no paint engine: Qt sends the paint events but draws nothing.
  setAttribute(Qt::WA_PaintOnScreen, NativePainting());
  update();
}

void QtDrawGrid::RepaintNow(const QRect& area) {
  if (nativePaint_) nativePaint_(QRegion(area));
  else repaint(area);
}

QPaintEngine* QtDrawGrid::paintEngine() const {
  return NativePainting() ? nullptr : QWidget::paintEngine();
}

void QtDrawGrid::paintEvent(QPaintEvent* event) {
  if (nativePaint_) {
    nativePaint_(event->region());
    return;
  }
  QPainter painter(this);
  const QRegion& dirty = event->region();
  const QRect client = QtRect(grid_.ClientRect());
  const int pitchX = grid_.DefaultColWidth() + grid_.GridLineWidth();
  const int pitchY = grid_.DefaultRowHeight() + grid_.GridLineWidth();
  const QRegion area = (dirty & client).translated(-client.topLeft());
  if (!grid_.OnDrawCell || pitchX <= 0 || pitchY <= 0 || area.isEmpty()) {
    for (const QRect& part : dirty) painter.fillRect(part, Qt::black);
    return;
  }

  // Only the cells that meet the dirty region: a one-cell update paints one cell. Each
  // pixel is written once: the cells first, then black where no cell lies (border,
  // separators, beyond the last cell).
  painter.translate(client.topLeft());
  painter.setClipRect(QRect(QPoint(0, 0), client.size()));
  QtCanvas canvas(painter);
  QRegion uncovered = dirty;
  const QRect bounds = area.boundingRect();
  const int firstColumn = bounds.left() / pitchX;
  const int lastColumn = std::min(grid_.ColCount() - 1, bounds.right() / pitchX);
  const int firstRow = bounds.top() / pitchY;
  const int lastRow = std::min(grid_.RowCount() - 1, bounds.bottom() / pitchY);
  for (int r = firstRow; r <= lastRow; ++r) {
    for (int c = firstColumn; c <= lastColumn; ++c) {
      const TRect cell = grid_.CellRect(c, r);
      if (!area.intersects(QtRect(cell))) continue;
      grid_.OnDrawCell(c, r, cell, canvas);
      uncovered -= QtRect(grid_.VisibleCellRect(c, r));
    }
  }
  if (uncovered.isEmpty()) return;
  painter.resetTransform();
  painter.setClipping(false);
  for (const QRect& part : uncovered) painter.fillRect(part, Qt::black);
}

void QtDrawGrid::mousePressEvent(QMouseEvent* event) {
  event->accept();
  if (!grid_.OnMouseDown) return;
  const QPoint at = event->position().toPoint() - QtRect(grid_.ClientRect()).topLeft();
  grid_.OnMouseDown(QtMouseButton(event->button()),
                    QtShiftState(event->modifiers(), event->buttons()), at.x(), at.y());
}
