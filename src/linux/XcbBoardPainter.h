#pragma once
// XcbBoardPainter: draws a QtDrawGrid's cells with the X server instead of Qt.
//
// Why: a saver runs all night. Painted by Qt, every step goes through the window's
// client-side backing store (paint into shared memory, send it, wait for the X server
// before painting again). Here the tiles of the current picture live on the X server, in
// one server-side pixmap uploaded once a picture, and a step is one CopyArea (or one
// clear) per changed cell straight into the grid's own X window, flushed without waiting
// for any reply. The X server fills separators, border and exposed areas with black from
// the window's background; the client keeps nothing on screen itself.
//
// Only on Qt's xcb platform, for a true-colour window of depth 24 or 32 at a device pixel
// ratio of 1, and not when VARNOK_QT_PAINTING is set to 1 (the variable lets a test draw
// the same board both ways). Anywhere else Attach() returns null and the grid keeps
// painting through OnDrawCell.
//
// Use, from any window that owns a QtDrawGrid (a few lines):
//
//   // once, after the grid's geometry and cell sizes are set (creates its X window):
//   painter_ = XcbBoardPainter::Attach(grid, [this](int column, int row) {
//     return ShownPiece(column, row);   // 0: a black cell; k: tile k
//   });
//   // on each new picture, with the tiles at the cell size (scaled ones scaled):
//   if (painter_) painter_->SetTiles(tileImages);   // image k - 1 holds tile k
//   // after a step changed one or two cells:
//   if (painter_) {
//     for (const CellPosition& cell : result.Cells)
//       if (cell.Valid()) painter_->DrawCell(cell.Column, cell.Row);
//     painter_->Flush();
//   } else { /* Qt painting: grid->RepaintCells(...) or update() */ }
//
// Everything else is automatic while attached: the grid's update()/repaint() and every
// expose of its window end in DrawRegion() (QtDrawGrid::SetNativePainting), so layout
// changes, moves and a new picture need only the grid's usual update(). When the grid's
// X window is replaced (reparenting), the painter follows it; should the new window's
// pixels differ, it hands the grid back to Qt and DrawCell() becomes the grid's update
// of that cell. Destroying the painter detaches it: the grid paints with Qt again.
// A window that shows nothing but the board can also take its black from the X server
// and keep no backing store: see XcbBlackWindow. GUI thread only.

#include <QPixmap>
#include <QRect>
#include <QRegion>

#include <functional>
#include <memory>
#include <vector>

class QtDrawGrid;

class XcbBoardPainter {
 public:
  // The piece a cell shows: 0 for a black cell (the hole, cells off the board), k >= 1
  // for tile k (image k - 1 of the tiles). Asked at every draw, so it always reflects
  // the board as it is now.
  using PieceAt = std::function<int(int column, int row)>;

  // The painter for `grid`, or null where the X path does not apply (see above). Makes
  // the grid a native window whose background is black; nothing is drawn until tiles
  // are set and the grid is shown or updated.
  static std::unique_ptr<XcbBoardPainter> Attach(QtDrawGrid* grid, PieceAt pieceAt);
  // Whether Attach() can succeed at all here: Qt on xcb, and no VARNOK_QT_PAINTING=1.
  static bool Available();

  ~XcbBoardPainter();
  XcbBoardPainter(const XcbBoardPainter&) = delete;
  XcbBoardPainter& operator=(const XcbBoardPainter&) = delete;

  // Uploads the tiles of a new picture to the X server (replacing the previous ones);
  // each should have the grid's cell size. Draws nothing: the caller updates the grid.
  void SetTiles(const std::vector<QPixmap>& tiles);
  // Queues the drawing of one cell: its tile copied by the server, or black. Only the
  // part inside the grid's client area is drawn. Call Flush() after the last one.
  void DrawCell(int column, int row);
  // Sends what is queued to the X server; never waits for a reply.
  void Flush();
  // Draws every cell that meets `region` (grid widget pixels) and clears the rest of it
  // to black, then flushes. What the grid's paint events and exposes call.
  void DrawRegion(const QRegion& region);

 private:
  struct Native;
  XcbBoardPainter(QtDrawGrid* grid, PieceAt pieceAt, std::unique_ptr<Native> native);
  // Takes the grid's (possibly new) X window: black background, graphics context.
  void BindWindow();
  void FreeTiles();

  QtDrawGrid* grid_;
  PieceAt pieceAt_;
  std::unique_ptr<Native> native_;
  std::vector<QRect> tileSources_;  // tile k - 1's rectangle in the server pixmap
};
