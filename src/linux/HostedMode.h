#pragma once
// The hosted run mode on X11: the hosted window (savHosted) made a child of the window
// that the command line named, or of the root window, as large as it; it follows the
// host's size and ends when the host goes or a signal asks.

#include <xcb/xcb.h>

#include <memory>

#include "savHosted.h"

class QApplication;
class QWidget;
class QWindow;
class RandomSource;
class XBoardDrawing;

// Draws until a signal comes or the window goes, and returns the exit code.
int RunHosted(QApplication& application);

// The hosted window inside the X window `host` of `width` x `height` device pixels:
// made a child of it, as large as it at the desktop's scale, taking no input, with the
// board drawn by the X server where it can be. Not shown yet, and no saver thread: the
// caller shows it and starts the thread (or steps by hand, as the drawing tests do).
// `random`, when given, places and shuffles the boards.
class THostedWindow {
 public:
  THostedWindow(xcb_window_t host, int width, int height, RandomSource* random = nullptr);
  ~THostedWindow();
  THostedWindow(const THostedWindow&) = delete;
  THostedWindow& operator=(const THostedWindow&) = delete;

  TfrmHosted& Form() { return *form_; }
  QWidget& Window() { return *window_; }
  // The host has `width` x `height` device pixels now.
  void HostResized(int width, int height);

 private:
  // Made before our window and freed after it: our window is its child. Freeing it
  // leaves the host's X window as it is.
  std::unique_ptr<QWindow> hostWindow_;
  std::unique_ptr<TfrmHosted> form_;
  QWidget* window_ = nullptr;
  std::unique_ptr<XBoardDrawing> drawing_;
};
