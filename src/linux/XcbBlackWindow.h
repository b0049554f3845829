#pragma once
// XcbBlackWindow: a top-level window that shows plain black from its X window's
// background while nothing of Qt's shows in it, instead of painting black into a
// client-side backing store as large as the screen.
//
// While active, the window paints on screen (Qt::WA_PaintOnScreen) with no paint engine,
// so Qt neither paints it nor allocates its backing store; its X window's background is
// black, so the server itself fills it (at map, on expose, where a child moved away).
// Native children that draw for themselves (a grid with an XcbBoardPainter) keep drawing.
// As soon as a non-native child shows inside the window (the game's texts and picture),
// Update() hands the window back to Qt's painting; once they are gone again, back to black.
//
// Only where XcbBoardPainter::Available() holds; elsewhere Attach() returns null.
// The window's class must cooperate while Active(): return nullptr from paintEngine()
// and paint nothing in paintEvent(). GUI thread only.

#include <QPointer>
#include <QWidget>

#include <memory>

#include "qt/QtForms.h"

class XcbBlackWindow final : public QtWindowPainter {
 public:
  // Makes the window native and its X background black; starts inactive (Qt painting).
  static std::unique_ptr<XcbBlackWindow> Attach(QWidget* window);
  ~XcbBlackWindow() override;
  XcbBlackWindow(const XcbBlackWindow&) = delete;
  XcbBlackWindow& operator=(const XcbBlackWindow&) = delete;

  // Call after the window's layout changed: black from the background when every
  // visible child lies outside the window or draws for itself (paints on screen, as a
  // grid with an XcbBoardPainter does); else Qt paints.
  void Update();
  void BeforeRepaint() override { Update(); }
  bool Active() const;

 private:
  struct Native;
  XcbBlackWindow(QWidget* window, std::unique_ptr<Native> native);
  void BindWindow();
  void SetActive(bool active);

  QPointer<QWidget> window_;
  std::unique_ptr<Native> native_;
};
