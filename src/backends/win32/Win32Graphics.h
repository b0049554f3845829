#pragma once
// The framework's canvas on a Win32 device context. Declares the handle type as
// <windows.h> does, so that this header need not include it.

#include "forms/Bitmaps.h"
#include "win32/Win32Dpi.h"

struct HDC__;
typedef HDC__* HDC;

// Draws in logical pixels onto a device context of `dpi`: rectangles by their edges
// mapped to device pixels, bitmaps in the artwork that suits the scale.
class Win32Canvas final : public TCanvas {
 public:
  explicit Win32Canvas(HDC dc, unsigned dpi = kLogicalDpi) : dc_(dc), scale_(dpi) {}
  void FillRect(const TRect& rect) override;
  void FrameRect(const TRect& rect) override;
  void Draw(int x, int y, const TBitmap& bitmap) override;

 private:
  HDC dc_;
  Win32Scale scale_;
};
