// The back end's DPI: the per-monitor calls are looked up at run time, so that the
// program still starts on a Windows without them and lays out at the system's DPI there.

#include "win32/Win32Dpi.h"

// After our headers: <windows.h> defines names our headers use.
#include <windows.h>

#include <shellscalingapi.h>  // MONITOR_DPI_TYPE

namespace {

// A function of a system library, or null where this Windows has none.
template <typename Function>
Function SystemFunction(const wchar_t* library, const char* name) {
  HMODULE module = GetModuleHandleW(library);
  if (module == nullptr) module = LoadLibraryW(library);
  if (module == nullptr) return nullptr;
  // Through the generic function pointer type, which converts to any other one.
  return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

// Division rounded toward minus infinity, for coordinates left of or above the origin.
int FloorDivide(long long numerator, long long denominator) {
  long long quotient = numerator / denominator;
  if ((numerator % denominator != 0) && ((numerator < 0) != (denominator < 0))) --quotient;
  return static_cast<int>(quotient);
}

}  // namespace

int Win32Scale::ToDevice(int logical) const {
  if (Unscaled()) return logical;
  return FloorDivide(2LL * logical * dpi_ + kLogicalDpi, 2LL * kLogicalDpi);
}

TRect Win32Scale::ToDevice(const TRect& logical) const {
  const int left = ToDevice(logical.Left);
  const int top = ToDevice(logical.Top);
  return {left, top, ToDevice(logical.Right()) - left, ToDevice(logical.Bottom()) - top};
}

int Win32Scale::FontToDevice(int logical) const {
  return FloorDivide(static_cast<long long>(logical) * dpi_, kLogicalDpi);
}

int Win32Scale::ToLogical(int device) const {
  return FloorDivide(static_cast<long long>(device) * kLogicalDpi, dpi_);
}

int Win32Scale::ExtentToLogical(int device) const {
  return -FloorDivide(-static_cast<long long>(device) * kLogicalDpi, dpi_);
}

unsigned Win32SystemDpi() {
  using GetDpiForSystemFunction = UINT(WINAPI*)();
  static const auto getDpiForSystem =
      SystemFunction<GetDpiForSystemFunction>(L"user32.dll", "GetDpiForSystem");
  if (getDpiForSystem != nullptr) return getDpiForSystem();
  HDC screen = GetDC(nullptr);
  const int dpi = screen != nullptr ? GetDeviceCaps(screen, LOGPIXELSX) : 0;
  if (screen != nullptr) ReleaseDC(nullptr, screen);
  return dpi > 0 ? static_cast<unsigned>(dpi) : kLogicalDpi;
}

unsigned Win32WindowDpi(HWND window) {
  using GetDpiForWindowFunction = UINT(WINAPI*)(HWND);
  static const auto getDpiForWindow =
      SystemFunction<GetDpiForWindowFunction>(L"user32.dll", "GetDpiForWindow");
  const unsigned dpi = getDpiForWindow != nullptr && window != nullptr ? getDpiForWindow(window) : 0;
  return dpi != 0 ? dpi : Win32SystemDpi();
}

unsigned Win32MonitorDpi(HMONITOR monitor) {
  using GetDpiForMonitorFunction = HRESULT(WINAPI*)(HMONITOR, MONITOR_DPI_TYPE, UINT*, UINT*);
  static const auto getDpiForMonitor =
      SystemFunction<GetDpiForMonitorFunction>(L"shcore.dll", "GetDpiForMonitor");
  UINT x = 0;
  UINT y = 0;
  if (getDpiForMonitor != nullptr && monitor != nullptr &&
      SUCCEEDED(getDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &x, &y)) && x != 0)
    return x;
  return Win32SystemDpi();
}

void Win32AdjustWindowRect(RECT& rect, unsigned long style, unsigned long exStyle, unsigned dpi) {
  using AdjustFunction = BOOL(WINAPI*)(RECT*, DWORD, BOOL, DWORD, UINT);
  static const auto adjustForDpi =
      SystemFunction<AdjustFunction>(L"user32.dll", "AdjustWindowRectExForDpi");
  if (adjustForDpi != nullptr) adjustForDpi(&rect, style, FALSE, exStyle, dpi);
  else AdjustWindowRectEx(&rect, style, FALSE, exStyle);
}
