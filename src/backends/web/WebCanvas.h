#pragma once
// The drawing surface of a control while it paints in the browser: the page's canvas
// prepared by vk_paint_begin, in the control's pixels moved by an origin, and cut off at
// a box of its own: nothing is filled or drawn outside `bounds` (in the canvas's pixels,
// before the origin), so a grid's cells stay off its border.

#include <climits>

#include "forms/Bitmaps.h"

class WebCanvas final : public TCanvas {
 public:
  static constexpr TRect kAnywhere{INT_MIN / 4, INT_MIN / 4, INT_MAX / 2, INT_MAX / 2};

  WebCanvas(int originX, int originY, TRect bounds = kAnywhere)
      : x_(originX), y_(originY), bounds_(bounds) {}
  void FillRect(const TRect& rect) override;
  void FrameRect(const TRect& rect) override;
  void Draw(int x, int y, const TBitmap& bitmap) override;

 private:
  int x_;
  int y_;
  TRect bounds_;
};
