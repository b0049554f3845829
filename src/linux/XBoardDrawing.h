#pragma once
// The board of a saver window drawn by the X server, and the window's black taken from
// its X background (linux/XcbBoardPainter.h, linux/XcbBlackWindow.h), for as long as
// this object lives. Off X11, or where the X path does not apply, nothing changes: Qt
// paints.

#include <memory>

class TDrawGrid;
class TForm;
class XcbBlackWindow;
class XcbBoardPainter;

class XBoardDrawing {
 public:
  // Call once `grid`'s geometry and cell sizes are set, before the window is shown.
  XBoardDrawing(TForm& window, TDrawGrid& grid);
  ~XBoardDrawing();
  XBoardDrawing(const XBoardDrawing&) = delete;
  XBoardDrawing& operator=(const XBoardDrawing&) = delete;

  // Null where Qt paints.
  XcbBoardPainter* Painter() const { return painter_.get(); }

 private:
  TForm& window_;
  std::unique_ptr<XcbBoardPainter> painter_;
  std::unique_ptr<XcbBlackWindow> blackWindow_;
};
