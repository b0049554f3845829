#pragma once
// The screen as the forms see it: the primary monitor, where the design area is centred,
// and the virtual screen that all monitors together cover.

#include <vector>

#include "forms/Graphics.h"

struct TMonitor {
  TRect BoundsRect;
  // Colour depth in bits per pixel; 0 when the system does not tell.
  int BitsPerPixel = 0;
};

struct TScreen {
  TMonitor Primary;
  TRect DesktopRect;  // every monitor's area together
  std::vector<TMonitor> Monitors;

  // The primary monitor's size in pixels.
  int Width() const { return Primary.BoundsRect.Width; }
  int Height() const { return Primary.BoundsRect.Height; }
};

// The screen as it is now, asked of the system at each call.
TScreen Screen();
