#pragma once
// The black behind the saver window on Windows: one window over the whole virtual
// screen (every monitor), below the saver window, with no cursor. Mouse activity over it
// goes to the saver window in that window's own coordinates, so the leaving rules see one
// pointer whichever monitor it is on.

#include "win32/Win32Forms.h"

class TForm;

class TMonitorCover {
 public:
  // Covers the virtual screen now, below `form`'s window.
  explicit TMonitorCover(const TForm& form);
  ~TMonitorCover();
  TMonitorCover(const TMonitorCover&) = delete;
  TMonitorCover& operator=(const TMonitorCover&) = delete;

  HWND Window() const { return window_; }

 private:
  HWND window_;
};
