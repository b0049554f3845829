#pragma once
// The board of a saver window on a Wayland surface of its own and the window's black
// from a one-pixel buffer (linux/WaylandBoardPainter.h, linux/WaylandBlackWindow.h), for
// as long as this object lives and while nothing but the board shows in the window.
// When anything else of Qt's shows there (the game's texts and picture, a dialog drawn
// inside the window), the window and the board go back to Qt's painting, and come back
// once it is gone. Off Wayland, with VARNOK_QT_PAINTING=1, or at a device pixel ratio
// that is not whole, nothing changes: Qt paints.
//
// Qt creates the window's surface when the window shows and may replace it; the drawing
// takes each surface at its first expose and lets go of it before Qt destroys it. Each
// surface also gets a transparent sub-surface, so that the compositor never shows Qt's
// buffer of the window by itself (linux/WaylandNoScanOut.h).

#include <QPointer>

#include <memory>

#include "qt/QtForms.h"

class QWidget;
class TDrawGrid;
class TForm;
class WaylandBlackWindow;
class WaylandBoardPainter;
class WaylandClient;
class WaylandNoScanOut;
struct wl_surface;

class WaylandBoardDrawing final : public QtWindowPainter {
 public:
  // Call once `grid`'s geometry and cell sizes are set, before the window is shown.
  WaylandBoardDrawing(TForm& window, TDrawGrid& grid);
  ~WaylandBoardDrawing() override;
  WaylandBoardDrawing(const WaylandBoardDrawing&) = delete;
  WaylandBoardDrawing& operator=(const WaylandBoardDrawing&) = delete;

  // Whether this path applies here at all (else Qt paints throughout).
  bool Available() const { return client_ != nullptr; }
  // Whether the board and the black are drawn by this path now.
  bool Drawing() const;
  void BeforeRepaint() override { Update(); }

 private:
  class Watch;
  // Takes the window over or hands it back, after what shows in it.
  void Update();
  // Whether nothing but the board shows in the window, at a whole device pixel ratio.
  bool OnlyBoardShows() const;
  void Take(wl_surface* surface);
  void HandBack(bool surfaceAlive);
  void SurfaceExposed();
  void SurfaceGoing();

  TForm& form_;
  QPointer<QWidget> window_;
  QPointer<QWidget> grid_;
  std::shared_ptr<WaylandClient> client_;
  std::unique_ptr<WaylandBoardPainter> painter_;
  std::unique_ptr<WaylandBlackWindow> black_;
  // Keeps the window composed by the compositor while Qt paints it (the game).
  std::unique_ptr<WaylandNoScanOut> noScanOut_;
  std::unique_ptr<Watch> watch_;
  wl_surface* surface_ = nullptr;  // Qt's surface of the window, from its expose on
};
