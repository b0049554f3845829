#pragma once
// The black behind the saver window on Windows: one window over the whole virtual
// screen (every monitor), below the saver window, with no cursor. Mouse activity over it
// goes to the form's mouse handlers in the form's own pixels, so the leaving rules see
// one pointer whichever monitor it is on.

#include "win32/Win32Forms.h"

class TForm;

class TVirtualScreenCover {
 public:
  // Covers the virtual screen now, below `form`'s window; `form` outlives the cover.
  explicit TVirtualScreenCover(TForm& form);
  ~TVirtualScreenCover();
  TVirtualScreenCover(const TVirtualScreenCover&) = delete;
  TVirtualScreenCover& operator=(const TVirtualScreenCover&) = delete;

  HWND Window() const { return window_; }

 private:
  HWND window_;
};
