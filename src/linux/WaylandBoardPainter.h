#pragma once
// WaylandBoardPainter: draws a framework TDrawGrid's cells on a Wayland surface of its
// own instead of Qt's window buffer.
//
// Why: a saver runs all night. Painted by Qt on Wayland, every step goes through the
// window's backing store: a buffer as large as the screen, which Qt copies whole before
// each paint and sends whole. Here the grid has a sub-surface of the window's surface
// (desynchronised: its commits show at once), with two or three shared-memory buffers of
// the grid's size (WaylandShmBuffers); a step draws only the cells it changed into the
// next free buffer, damages only them and commits the sub-surface.
//
// The cells are drawn by the grid's own OnDrawCell on a Qt canvas over the buffer, at
// the window's (whole) device pixel ratio with the bitmaps' artwork for it: the grid's
// owner draws the same way on both paths and knows nothing of this one.
//
// While Show()n, every repaint of the grid ends in DrawRegion() (QtDrawGrid::
// SetNativePainting; an update of the grid redraws it whole); Hide() gives the grid back
// to Qt. The window's own surface, under
// the board, is someone else's (WaylandBoardDrawing). GUI thread only.

#include <QPointer>
#include <QRegion>

#include <functional>
#include <memory>

class QtDrawGrid;
class TDrawGrid;
class WaylandClient;
class WaylandShmBuffers;
class WidgetEventWatcher;
struct wl_subsurface;
struct wl_surface;

class WaylandBoardPainter {
 public:
  WaylandBoardPainter(WaylandClient& client, TDrawGrid& grid);
  ~WaylandBoardPainter();
  WaylandBoardPainter(const WaylandBoardPainter&) = delete;
  WaylandBoardPainter& operator=(const WaylandBoardPainter&) = delete;

  // Puts the board on a sub-surface of `parent` (the window's surface, shown at whole
  // device pixel ratio `scale`), draws it whole and commits it. It shows once the parent
  // commits. `moved` is called when the grid moved in the window: the parent must commit
  // for the board to show at its new place.
  void Show(wl_surface* parent, int scale, std::function<void()> moved);
  // Takes the board off the screen (at once) and gives the grid back to Qt's painting.
  void Hide();
  bool Shown() const { return subsurface_ != nullptr; }

  // Draws every cell that meets `region` (grid widget pixels) and black where no cell
  // lies, into the next buffer, and commits it.
  void DrawRegion(const QRegion& region);

 private:
  void Place();

  WaylandClient& client_;
  TDrawGrid& grid_;
  QPointer<QtDrawGrid> widget_;
  wl_surface* surface_ = nullptr;
  wl_subsurface* subsurface_ = nullptr;
  int scale_ = 1;
  std::unique_ptr<WaylandShmBuffers> buffers_;
  QRegion missed_;  // not drawn for want of a free buffer
  std::function<void()> moved_;
  std::unique_ptr<WidgetEventWatcher> moveWatcher_;
  std::unique_ptr<WidgetEventWatcher> resizeWatcher_;
  std::unique_ptr<WidgetEventWatcher> updateWatcher_;
};
