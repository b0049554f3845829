#pragma once
// QtDrawGrid: the widget behind the framework's TDrawGrid (forms/Grids.h), which holds the
// geometry; and the hook of the X server's drawing (XcbBoardPainter). It paints nothing
// itself: every cell is painted by the grid's OnDrawCell, which must cover the whole cell;
// the widget fills what lies between the cells (separators, border, the space after the
// last cell) with black. Only the cells that meet a repaint are painted.

#include <QWidget>

#include <functional>

class QPaintEngine;
class QRegion;
class TDrawGrid;

class QtDrawGrid : public QWidget {
  Q_OBJECT

 public:
  QtDrawGrid(TDrawGrid& grid, QWidget* parent);

  // Region to draw, in widget pixels.
  using NativePaintHandler = std::function<void(const QRegion& dirty)>;
  // Hands the grid's drawing to a painter of its own that draws straight into the grid's
  // native window (XcbBoardPainter): every update, repaint and expose then ends in
  // `paint` instead of OnDrawCell, and Qt paints nothing of the grid, not even into the
  // window's backing store. An empty handler gives the drawing back to Qt.
  void SetNativePainting(NativePaintHandler paint);
  bool NativePainting() const { return static_cast<bool>(nativePaint_); }
  QPaintEngine* paintEngine() const override;
  // Repaints `area` (widget pixels) before returning; with a painter of its own, straight
  // through it, without a round through Qt's repaint.
  void RepaintNow(const QRect& area);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  TDrawGrid& grid_;
  NativePaintHandler nativePaint_;
};
