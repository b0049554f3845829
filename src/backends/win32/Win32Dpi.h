#pragma once
// Logical pixels above the back end, device pixels below. Every position, size and font
// height the forms give is in logical pixels (1/96 inch); a window lays them out at the
// DPI of the monitor it is on (per-monitor awareness, declared by the program's manifest).
// Declares the handle types as <windows.h> does, so that this header need not include it.

#include "forms/Graphics.h"

struct HWND__;
typedef HWND__* HWND;
struct HMONITOR__;
typedef HMONITOR__* HMONITOR;
struct tagRECT;
typedef tagRECT RECT;

inline constexpr unsigned kLogicalDpi = 96;

// The mapping at one DPI. At 96 every value passes unchanged.
class Win32Scale {
 public:
  explicit Win32Scale(unsigned dpi = kLogicalDpi) : dpi_(dpi == 0 ? kLogicalDpi : dpi) {}
  unsigned Dpi() const { return dpi_; }
  bool Unscaled() const { return dpi_ == kLogicalDpi; }

  // A coordinate or edge, rounded to the nearest device pixel; mapping both edges of a
  // rectangle keeps rectangles that touch touching.
  int ToDevice(int logical) const;
  TRect ToDevice(const TRect& logical) const;
  // A font's height: rounded down, so that text of a height fits a box of that height.
  int FontToDevice(int logical) const;
  // A device coordinate (a mouse position) to the logical pixel it lies in.
  int ToLogical(int device) const;
  // A device extent (a text's width) to the logical extent that holds it all.
  int ExtentToLogical(int device) const;

 private:
  unsigned dpi_;
};

// The DPI the system gives a window now, the DPI of a monitor, and the system's DPI (the
// primary monitor's when the program started). Each falls back to the system's DPI where
// Windows is older than the call (the per-monitor calls came with Windows 8.1 and 10).
unsigned Win32WindowDpi(HWND window);
unsigned Win32MonitorDpi(HMONITOR monitor);
unsigned Win32SystemDpi();
// The window rectangle of a client rectangle with a frame drawn at `dpi`.
void Win32AdjustWindowRect(RECT& rect, unsigned long style, unsigned long exStyle, unsigned dpi);
