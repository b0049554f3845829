#pragma once
// The framework's canvas on a Win32 device context. Declares the handle type as
// <windows.h> does, so that this header need not include it.

#include "forms/Bitmaps.h"

struct HDC__;
typedef HDC__* HDC;

class Win32Canvas final : public TCanvas {
 public:
  explicit Win32Canvas(HDC dc) : dc_(dc) {}
  void FillRect(const TRect& rect) override;
  void FrameRect(const TRect& rect) override;
  void Draw(int x, int y, const TBitmap& bitmap) override;

 private:
  HDC dc_;
};
