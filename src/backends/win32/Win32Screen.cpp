// The screen as the forms see it: the primary monitor, the virtual screen over every
// monitor, and each monitor with its colour depth.

#include "forms/Backend.h"
#include "forms/Screen.h"

// After our headers: <windows.h> defines names our headers use.
#include <windows.h>

namespace {

TRect FromRect(const RECT& r) { return {r.left, r.top, r.right - r.left, r.bottom - r.top}; }

BOOL CALLBACK AddMonitor(HMONITOR monitor, HDC, LPRECT, LPARAM data) {
  MONITORINFOEXW info{};
  info.cbSize = sizeof info;
  if (GetMonitorInfoW(monitor, &info) == 0) return TRUE;
  HDC dc = CreateDCW(L"DISPLAY", info.szDevice, nullptr, nullptr);
  const int bits = dc != nullptr ? GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) : 0;
  if (dc != nullptr) DeleteDC(dc);
  reinterpret_cast<TScreen*>(data)->Monitors.push_back({FromRect(info.rcMonitor), bits});
  return TRUE;
}

}  // namespace

TScreen Screen() {
  TScreen screen;
  HDC dc = GetDC(nullptr);
  screen.Primary = {{0, 0, GetSystemMetrics(SM_CXSCREEN), GetSystemMetrics(SM_CYSCREEN)},
                    dc != nullptr ? GetDeviceCaps(dc, BITSPIXEL) * GetDeviceCaps(dc, PLANES) : 0};
  if (dc != nullptr) ReleaseDC(nullptr, dc);
  screen.DesktopRect = {GetSystemMetrics(SM_XVIRTUALSCREEN), GetSystemMetrics(SM_YVIRTUALSCREEN),
                        GetSystemMetrics(SM_CXVIRTUALSCREEN), GetSystemMetrics(SM_CYVIRTUALSCREEN)};
  EnumDisplayMonitors(nullptr, nullptr, AddMonitor, reinterpret_cast<LPARAM>(&screen));
  return screen;
}
