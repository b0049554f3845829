/*
 * Puts one black popup window over the whole virtual screen and hands mouse input on it straight
 * to a form's handlers. The constructor keeps the form's address in the window's user data;
 * CoverProc reads it back, converts the point to the form's logical pixels and calls PassMouse,
 * which picks the handler. No message is sent to the form's window.
 */
#include "win32/VirtualScreenCover.h"

#include "forms/Forms.h"
#include "win32/Win32Dpi.h"
#include "win32/Win32Forms.h"

// After our headers: <windows.h> defines names our headers use.
#include <windows.h>

#include <windowsx.h>  // GET_X_LPARAM

namespace {

constexpr wchar_t kCoverClass[] = L"VarnokScreenCover";

// A mouse message over the cover, at `at` in the form's logical pixels, to the form's
// handler.
void PassMouse(TForm& form, UINT message, WPARAM keys, POINT at) {
  // The key flags tell what is held down, not which button changed, so the button itself is taken
  // from the message.
  const TShiftState shift = Win32ShiftState(keys);
  switch (message) {
    case WM_MOUSEMOVE:
      if (form.OnMouseMove) form.OnMouseMove(shift, at.x, at.y);
      break;
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
      if (form.OnMouseUp) form.OnMouseUp(Win32MouseButton(message), shift, at.x, at.y);
      break;
    // Only the three button-down messages get here, because CoverProc passes on no others beyond
    // moves and releases.
    default:
      if (form.OnMouseDown) form.OnMouseDown(Win32MouseButton(message), shift, at.x, at.y);
      break;
  }
}

LRESULT CALLBACK CoverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_MOUSEMOVE:
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP: {
      auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      // The window is asked for at each message, so the cover can exist before the form is shown;
      // until there is a window, mouse input is dropped.
      HWND saver = form != nullptr ? Win32WindowOf(*form) : nullptr;
      if (saver == nullptr || !IsWindow(saver)) return 0;
      POINT at{GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
      MapWindowPoints(window, saver, &at, 1);
      const Win32Scale scale(Win32DpiOf(*form));
      // MapWindowPoints works in device pixels, so scaling comes after it, at the DPI of the form
      // and not of the monitor under the pointer.
      PassMouse(*form, message, wParam, {scale.ToLogical(at.x), scale.ToLogical(at.y)});
      return 0;
    }
    case WM_MOUSEACTIVATE:
      return MA_NOACTIVATE;  // the keys stay with the saver window
    default:
      return DefWindowProcW(window, message, wParam, lParam);
  }
}

// Registration runs once per process and is not retried; if it fails, window creation fails too
// and window_ stays null.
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

TVirtualScreenCover::TVirtualScreenCover(TForm& form) {
  RegisterCoverClass();
  window_ = CreateWindowExW(WS_EX_TOOLWINDOW | WS_EX_NOACTIVATE, kCoverClass, L"", WS_POPUP,
                            GetSystemMetrics(SM_XVIRTUALSCREEN),
                            GetSystemMetrics(SM_YVIRTUALSCREEN),
                            GetSystemMetrics(SM_CXVIRTUALSCREEN),
                            GetSystemMetrics(SM_CYVIRTUALSCREEN), nullptr, nullptr,
                            GetModuleHandleW(nullptr), nullptr);
  if (window_ == nullptr) return;
  // CoverProc dereferences this pointer before it can check any window, which is why the form must
  // outlive the cover.
  SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&form));
  ShowWindow(window_, SW_SHOWNOACTIVATE);
  UpdateWindow(window_);
}

TVirtualScreenCover::~TVirtualScreenCover() {
  // window_ is null when creation failed, and IsWindow skips a window that has already been
  // destroyed.
  if (window_ != nullptr && IsWindow(window_)) DestroyWindow(window_);
}
