#include "linux/XBoardDrawing.h"

#include "forms/Forms.h"
#include "forms/Grids.h"
#include "qt/QtForms.h"
#include "linux/XcbBlackWindow.h"
#include "linux/XcbBoardPainter.h"

XBoardDrawing::XBoardDrawing(TForm& window, TDrawGrid& grid)
    : window_(window), painter_(XcbBoardPainter::Attach(grid)) {
  if (!painter_) return;
  blackWindow_ = XcbBlackWindow::Attach(QtWidgetOf(window));
  if (!blackWindow_) return;
  // Each repaint the window asks for follows a change of its layout: black from the
  // background while nothing of Qt's shows in it, else Qt's painting.
  SetQtWindowPainter(window, blackWindow_.get());
  blackWindow_->Update();
}

XBoardDrawing::~XBoardDrawing() {
  if (blackWindow_) SetQtWindowPainter(window_, nullptr);
}
