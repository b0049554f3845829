#pragma once
// XcbBoardPainter: draws a framework TDrawGrid's cells with the X server instead of Qt.
//
// Why: a saver runs all night. Painted by Qt, every step goes through the window's
// client-side backing store (paint into shared memory, send it, wait for the X server
// before painting again). Here every bitmap a cell draws lives on the X server, uploaded
// once, the first time it is drawn, and a step is one CopyArea (or one clear) per changed
// cell straight into the grid's own X window, flushed without waiting for any reply. The
// X server fills separators, border and exposed areas with black from the window's
// background; the client keeps nothing on screen itself.
//
// The cells are drawn by the grid's own OnDrawCell, on a canvas whose Draw copies the
// bitmap's server copy and whose black fill clears to the background: the grid's owner
// draws the same way on both paths and knows nothing of this one.
//
// Only on Qt's xcb platform, for a true-colour window of depth 24 or 32, and not when VARNOK_QT_PAINTING is set to 1 (the variable lets a test draw
// the same board both ways). Anywhere else Attach() returns null and Qt paints the grid.
//
// The grid's geometry is in logical pixels; the copies and the drawing are in the
// window's device pixels, with the artwork for the window's pixel ratio.
//
// While attached, every repaint and expose of the grid ends in DrawRegion()
// (QtDrawGrid::SetNativePainting). When the grid's X window is replaced (reparenting),
// the painter follows it; should the new window's pixels differ, it hands the grid back to
// Qt. Destroying the painter detaches it. A window that shows nothing but the board can
// also take its black from the X server and keep no backing store: see XcbBlackWindow.
// GUI thread only.

#include <QRegion>

#include <memory>

class TDrawGrid;

class XcbBoardPainter {
 public:
  // The painter for `grid`, or null where the X path does not apply (see above). Makes
  // the grid a native window whose background is black; call once the grid's geometry
  // and cell sizes are set.
  static std::unique_ptr<XcbBoardPainter> Attach(TDrawGrid& grid);
  // Whether Attach() can succeed at all here: Qt on xcb, and no VARNOK_QT_PAINTING=1.
  static bool Available();

  ~XcbBoardPainter();
  XcbBoardPainter(const XcbBoardPainter&) = delete;
  XcbBoardPainter& operator=(const XcbBoardPainter&) = delete;

  // Whether the X server draws the grid now (false once it was handed back to Qt).
  bool Drawing() const;
  // Draws every cell that meets `region` (grid widget pixels) and clears the rest of it
  // to black, then flushes. What the grid's paint events and exposes call.
  void DrawRegion(const QRegion& region);

 private:
  struct Native;
  class CellCanvas;
  XcbBoardPainter(TDrawGrid& grid, std::unique_ptr<Native> native);
  // Takes the grid's (possibly new) X window: black background, graphics context.
  void BindWindow();
  void DrawCell(int column, int row);

  TDrawGrid& grid_;
  std::unique_ptr<Native> native_;
};
