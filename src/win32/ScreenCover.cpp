/*
 * Puts one black popup window over the whole virtual screen and forwards mouse input from it to
 * the saver window. The constructor stores the saver's handle in the cover's user data, where
 * CoverProc looks it up for each mouse message. The destructor takes the window down again.
 */
#include "win32/ScreenCover.h"

#include "forms/Forms.h"

// After our headers: <windows.h> defines names our headers use.
#include <windows.h>

#include <windowsx.h>  // GET_X_LPARAM

namespace {

constexpr wchar_t kCoverClass[] = L"VarnokScreenCover";

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      auto saver = reinterpret_cast<HWND>(GetWindowLongPtrW(window, GWLP_USERDATA));
      // The handle is null until the constructor has stored it, and the saver window may already
      // be gone; the message is then dropped.
      if (saver == nullptr || !IsWindow(saver)) return 0;
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      MapWindowPoints(window, saver, &at, 1);
      // Coordinates can be negative: with the cover starting at x -1920 and the saver at 0, point
      // 100 maps to -1820. MAKELPARAM keeps the low 16 bits, from which a signed read recovers the
      // value.
      SendMessageW(saver, message, wParam, MAKELPARAM(at.x, at.y));
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;  // the keys stay with the saver window
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// The static initialiser registers the class once per process, however many covers are made.
void RegisterCoverClass() {
  static const bool registered = [] {
    WNDCLASSEXW coverClass{};
    coverClass.cbSize = sizeof coverClass;
    coverClass.lpfnWndProc = CoverProc;
    coverClass.hInstance = GetModuleHandleW(nullptr);
    coverClass.hCursor = nullptr;  // no pointer over the black
    coverClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    coverClass.lpszClassName = kCoverClass;
    return RegisterClassExW(&coverClass) != 0;
  }();
  (void)registered;
}

}  // namespace

TMonitorCover::TMonitorCover(const TForm& form) {
  RegisterCoverClass();
  HWND saver = Win32WindowOf(form);
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kCoverClass, L"", WS_POPUP,
                            GetSystemMetrics(SM_XVIRTUALSCREEN),
                            GetSystemMetrics(SM_YVIRTUALSCREEN),
                            GetSystemMetrics(SM_CXVIRTUALSCREEN),
                            GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (window_ == nullptr) return;
  // Stored before the window is shown, so that the first mouse message over it already finds its
  // target.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(saver));
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  UpdateWindow(window_);
}

TMonitorCover::~TMonitorCover() {
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
}
