// The screen as the forms see it: the primary monitor, the virtual screen over every
// monitor, and each monitor with its colour depth, in logical pixels (1/96 inch).

#include "forms/Backend.h"
#include "forms/Screen.h"
#include "win32/Win32Dpi.h"

// After our headers: <windows.h> defines names our headers use.
#include <windows.h>

namespace {

// A monitor's rectangle in its own logical pixels.
TRect LogicalRect(const RECT& r, unsigned dpi) {
  const auto logical = [dpi](LONG device) { return MulDiv(device, kLogicalDpi, dpi); };
  return {logical(r.left), logical(r.top), logical(r.right - r.left), logical(r.bottom - r.top)};
}

int BitsPerPixel(const wchar_t* device) {
  HDC dc = CreateDCW(L"DISPLAY", device, nullptr, nullptr);
  const int bits = dc != nullptr ? GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) : 0;
  if (dc != nullptr) DeleteDC(dc);
  return bits;
}

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info) == 0) return TRUE;
  reinterpret_cast<TScreen*>(data)->Monitors.push_back(
      {LogicalRect(info.rcMonitor, Win32MonitorDpi(monitor)), BitsPerPixel(info.szDevice)});
  return TRUE;
}

}  // namespace

// In logical pixels: the primary monitor and the virtual screen at the primary monitor's
// DPI, every other monitor at its own.
TScreen Screen() {
  TScreen screen;
  HMONITOR primary = MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
  const unsigned dpi = Win32MonitorDpi(primary);
  const RECT primaryRect{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)};
  HDC dc = GetDC(nullptr);
  screen.Primary = {LogicalRect(primaryRect, dpi),
                    dc != nullptr ? GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) : 0};
  if (dc != nullptr) ReleaseDC(nullptr, dc);
  const int left = GetSystemMetrics(SM_XVIRTUALSCREEN);
  const int top = GetSystemMetrics(SM_YVIRTUALSCREEN);
  const RECT desktop{left, top, left + GetSystemMetrics(SM_CXVIRTUALSCREEN),
                     top + GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  screen.DesktopRect = LogicalRect(desktop, dpi);
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&screen));
  return screen;
}
