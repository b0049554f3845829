#pragma once
// The drawing surface of a control while it paints in the browser: the page's canvas
// prepared by vk_paint_begin, in the control's pixels moved by an origin.

#include "forms/Bitmaps.h"

class WebCanvas final : public TCanvas {
 public:
  WebCanvas(int originX, int originY) : x_(originX), y_(originY) {}
  void FillRect(const TRect& rect) override;
  void FrameRect(const TRect& rect) override;
  void Draw(int x, int y, const TBitmap& bitmap) override;

 private:
  int x_;
  int y_;
};
