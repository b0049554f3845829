// The Win32 back end's forms: every form a top-level window of our own class, whose
// window procedure passes its children's notices (WM_COMMAND, WM_HSCROLL) on to their
// controls and reports the Tab, Enter and Esc keys that IsDialogMessageW serves in the
// modal loop. The image and grid controls paint through a procedure of their own class.

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "forms/Backend.h"
#include "forms/Forms.h"
#include "forms/Grids.h"
#include "win32/Win32Dpi.h"
#include "win32/Win32Forms.h"
#include "win32/Win32Graphics.h"
#include "win32/Win32Text.h"

// After our headers: <windows.h> defines names our headers use.
#include <windows.h>

#include <commctrl.h>  // after <windows.h>, whose types it uses
#include <windowsx.h>  // GET_X_LPARAM

namespace {

// Set on a form's window that answers the system's screen-saver command itself.
constexpr wchar_t kAnswersScreenSave[] = L"VarnokAnswersScreenSave";

COLORREF ColourOf(TColor colour) {
  if (colour == clWindowText) return GetSysColor(COLOR_WINDOWTEXT);
  return static_cast<COLORREF>(colour & 0xFFFFFF);
}

// One solid brush per colour, kept for the program's life.
HBRUSH BrushOf(TColor colour) {
  static std::map<TColor, HBRUSH> brushes;
  auto found = brushes.find(colour);
  if (found == brushes.end())
    found = brushes.emplace(colour, CreateSolidBrush(ColourOf(colour))).first;
  return found->second;
}

HWND OwnerOf(const TForm& form) {
  if (form.Owner() != nullptr) return Win32WindowOf(*form.Owner());
  return reinterpret_cast<HWND>(form.OwnerWindow());
}

// Moves the window, frame and all, to the middle of the primary monitor.
void CentreOnScreen(HWND window) {
  RECT frame{};
  GetWindowRect(window, &frame);
  const int width = frame.right - frame.left;
  const int height = frame.bottom - frame.top;
  SetWindowPos(window, nullptr, (GetSystemMetrics(SM_CXSCREEN) - width) / 2,
               (GetSystemMetrics(SM_CYSCREEN) - height) / 2, 0, 0,
               SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// The monitor a form will appear on: its owner's, or else the primary one.
HMONITOR MonitorFor(HWND owner) {
  if (owner != nullptr) return MonitorFromWindow(owner, MONITOR_DEFAULTTOPRIMARY);
  return MonitorFromPoint(POINT{0, 0}, MONITOR_DEFAULTTOPRIMARY);
}

// Where a window is made so that the system gives it the DPI of `monitor`.
POINT OriginOf(HMONITOR monitor) {
  MONITORINFO info{};
  info.cbSize = sizeof info;
  if (monitor == nullptr || GetMonitorInfoW(monitor, &info) == 0) return {0, 0};
  return {info.rcWork.left, info.rcWork.top};
}

// The control a child window shows (set when the window is made).
TControl* ControlOf(HWND window) {
  return reinterpret_cast<TControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

// --- Forms -----------------------------------------------------------------------------

class Win32FormPeer final : public TFormPeer {
 public:
  explicit Win32FormPeer(TForm& form) : form_(form) {
    // Made on the monitor it will appear on, so that it starts at that monitor's DPI.
    const POINT origin = OriginOf(MonitorFor(OwnerOf(form)));
    window_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kFormClass, L"", Style(),
                              origin.x, origin.y, 0, 0, OwnerOf(form), nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&form));
    dpi_ = Win32WindowDpi(window_);
  }
  ~Win32FormPeer() override {
    if (IsWindow(window_)) {
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);  // no more messages to the form
      RemovePropW(window_, kAnswersScreenSave);
      DestroyWindow(window_);
    }
  }

  HWND Window() const { return window_; }
  unsigned Dpi() const { return dpi_; }

  // The window moved to a monitor of another scale (WM_DPICHANGED): the system's
  // suggested rectangle, then every font and control at the new DPI.
  void DpiChanged(unsigned dpi, const RECT& suggested) {
    dpi_ = dpi;
    SetWindowPos(window_, nullptr, suggested.left, suggested.top, suggested.right - suggested.left,
                 suggested.bottom - suggested.top, SWP_NOZORDER | SWP_NOACTIVATE);
    for (TControl* child : form_.Controls()) Win32ApplyDpi(*child);
    RedrawWindow(window_, nullptr, nullptr, RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN);
  }

  void Changed(TProperty what) override {
    switch (what) {
      case TProperty::Bounds:
        ApplyBounds();
        break;
      case TProperty::Caption:
        SetWindowTextW(window_, Widen(form_.Caption()).c_str());
        break;
      case TProperty::Font:
        for (TControl* child : form_.Controls()) Win32ApplyFont(*child);
        break;
      case TProperty::Style:
        ApplyStyle();
        break;
      case TProperty::Cursor:
        RefreshCursor();
        break;
      default:
        break;
    }
  }
  int TextWidth(const std::string& text) const override {
    return TextWidthIn(window_, form_.Font(), dpi_, text);
  }
  void SetFocus() override { SetForegroundWindow(window_); }
  void Repaint() override {
    RedrawWindow(window_, nullptr, nullptr,
                 RDW_INVALIDATE | RDW_ERASE | RDW_ALLCHILDREN | RDW_UPDATENOW);
  }

  void ShowModal() override {
    HWND owner = OwnerOf(form_);
    const bool ownerWasEnabled = owner != nullptr && IsWindowEnabled(owner);
    if (ownerWasEnabled) EnableWindow(owner, FALSE);
    modalDone_ = false;
    Show();
    // Peeks, and sleeps in slices between messages, rather than waiting in GetMessageW:
    // under Wine, with other programs busy on the same server, a modal loop was seen
    // asleep in GetMessageW with its posted close request never served.
    while (!modalDone_) {
      MSG message;
      if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) == 0) {
        MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
        continue;
      }
      if (message.message == WM_QUIT) {
        // The program is ending: the loop outside ours must see the request too.
        PostQuitMessage(static_cast<int>(message.wParam));
        break;
      }
      if (!IsDialogMessageW(window_, &message)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
      }
    }
    // The owner is enabled again before this window goes, so that it gets the activation.
    if (ownerWasEnabled) EnableWindow(owner, TRUE);
    ShowWindow(window_, SW_HIDE);
  }
  void EndModal() override {
    if (form_.Modal()) modalDone_ = true;
    else ShowWindow(window_, SW_HIDE);
  }
  void Show() override {
    if (form_.Position() == TPosition::poScreenCenter) CentreOnScreen(window_);
    ShowWindow(window_, SW_SHOW);
    SetForegroundWindow(window_);
    UpdateWindow(window_);
    if (form_.ActiveControl != nullptr) form_.ActiveControl->SetFocus();
    if (form_.OnShow) form_.OnShow();
  }
  void Hide() override { ShowWindow(window_, SW_HIDE); }
  // The program's Close() and the system's WM_CLOSE alike: the form's rules decide.
  void Close() override {
    if (form_.CloseRequested()) ShowWindow(window_, SW_HIDE);
  }
  std::intptr_t Handle() const override { return reinterpret_cast<std::intptr_t>(window_); }

 private:
  DWORD Style() const {
    DWORD style = WS_POPUP | WS_CLIPCHILDREN;
    if (form_.BorderStyle() == TBorderStyle::bsDialog) {
      style |= WS_CAPTION;
      if (form_.SystemMenu()) style |= WS_SYSMENU;
    }
    return style;
  }

  // A dialog's Width and Height are its client size; a borderless form has no frame.
  // A borderless form over a whole monitor's logical area covers its every device pixel.
  void ApplyBounds() {
    const Win32Scale scale(dpi_);
    const int left = scale.ToDevice(form_.Left());
    const int top = scale.ToDevice(form_.Top());
    RECT r{left, top, left + scale.ToDevice(form_.Width()), top + scale.ToDevice(form_.Height())};
    if (form_.BorderStyle() == TBorderStyle::bsNone) SnapToMonitor(r);
    Win32AdjustWindowRect(r, Style(), static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)),
                          dpi_);
    SetWindowPos(window_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
  }

  // A monitor's size in logical pixels is rounded: a rectangle whose every edge lies
  // within one logical pixel's span of the monitor's edge is the monitor's whole area.
  void SnapToMonitor(RECT& r) const {
    if (Win32Scale(dpi_).Unscaled()) return;
    MONITORINFO info{};
    info.cbSize = sizeof info;
    if (GetMonitorInfoW(MonitorFromRect(&r, MONITOR_DEFAULTTONEAREST), &info) == 0) return;
    const RECT& m = info.rcMonitor;
    const int slack = static_cast<int>((dpi_ + kLogicalDpi - 1) / kLogicalDpi);
    const auto within = [slack](LONG a, LONG b) { return a - b <= slack && b - a <= slack; };
    if (within(r.left, m.left) && within(r.top, m.top) && within(r.right, m.right) &&
        within(r.bottom, m.bottom))
      r = m;
  }

  void ApplyStyle() {
    const LONG_PTR keep = GetWindowLongPtrW(window_, GWL_STYLE) & WS_VISIBLE;
    SetWindowLongPtrW(window_, GWL_STYLE, static_cast<LONG_PTR>(Style()) | keep);
    LONG_PTR exStyle = GetWindowLongPtrW(window_, GWL_EXSTYLE);
    if (form_.BorderStyle() == TBorderStyle::bsNone) exStyle &= ~WS_EX_DLGMODALFRAME;
    else exStyle |= WS_EX_DLGMODALFRAME;
    SetWindowLongPtrW(window_, GWL_EXSTYLE, exStyle);
    // Another program's window as owner: this one stays above it.
    if (form_.Owner() == nullptr)
      SetWindowLongPtrW(window_, GWLP_HWNDPARENT, static_cast<LONG_PTR>(form_.OwnerWindow()));
    ApplyBounds();
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
    ApplyTabOrder();
  }

  // The z-order of the children is the order Tab walks.
  void ApplyTabOrder() {
    HWND after = HWND_TOP;
    for (TControl* control : form_.TabOrder()) {
      for (HWND window : Win32TabWindows(*control)) {
        SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = window;
      }
    }
  }

  TForm& form_;
  HWND window_;
  unsigned dpi_ = kLogicalDpi;
  bool modalDone_ = false;
};

Win32FormPeer* FormPeerOf(HWND window);

// How a painted control's logical pixels lie on its window's device pixels. A grid lays
// its cells out from its client origin, the device pixel where its border ends, and maps
// each cell's edges from there; an image maps from the window's origin. The paint and a
// partial repaint both map through this, so that a repaint's device rectangle holds
// exactly the pixels the paint draws for the same logical rectangle.
class PaintedLayout {
 public:
  explicit PaintedLayout(const TControl& control) : scale_(Win32DpiOf(control)) {
    if (control.Kind() == TControl::TKind::DrawGrid) {
      const TRect client = static_cast<const TDrawGrid&>(control).ClientRect();
      left_ = client.Left;
      top_ = client.Top;
    }
    deviceLeft_ = scale_.ToDevice(left_);
    deviceTop_ = scale_.ToDevice(top_);
  }

  const Win32Scale& Scale() const { return scale_; }

  // A rectangle of the control's logical pixels, in its window's device pixels.
  TRect ToDevice(const TRect& area) const {
    TRect r = scale_.ToDevice({area.Left - left_, area.Top - top_, area.Width, area.Height});
    r.Left += deviceLeft_;
    r.Top += deviceTop_;
    return r;
  }
  // Every logical pixel of the control that draws into a rectangle of device pixels.
  TRect ToLogical(const RECT& device) const {
    const int left = scale_.ToLogical(device.left - deviceLeft_) + left_;
    const int top = scale_.ToLogical(device.top - deviceTop_) + top_;
    const int right = scale_.ExtentToLogical(device.right - deviceLeft_) + left_;
    const int bottom = scale_.ExtentToLogical(device.bottom - deviceTop_) + top_;
    return {left, top, right - left, bottom - top};
  }

 private:
  Win32Scale scale_;
  int left_ = 0;  // the logical origin the control's pixels are laid out from
  int top_ = 0;
  int deviceLeft_ = 0;  // and its device pixel
  int deviceTop_ = 0;
};

// Fills every device pixel of the window's client area outside `inner` with black.
void FillBlackAround(HWND window, HDC dc, const TRect& inner) {
  RECT whole{};
  GetClientRect(window, &whole);
  const RECT bands[] = {
      {whole.left, whole.top, whole.right, inner.Top},
      {whole.left, inner.Bottom(), whole.right, whole.bottom},
      {whole.left, inner.Top, inner.Left, inner.Bottom()},
      {inner.Right(), inner.Top, whole.right, inner.Bottom()},
  };
  for (const RECT& band : bands)
    if (band.right > band.left && band.bottom > band.top)
      FillRect(dc, &band, static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

// Paints an image (its picture at the top-left on black) or a grid (a black border, the
// cells that meet the update region through OnDrawCell, black between them). The window's
// size in device pixels is rounded apart from its content's: black fills the difference.
void PaintControl(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (TControl* control = ControlOf(window)) {
    const PaintedLayout layout(*control);
    Win32Canvas canvas(dc, layout.Scale().Dpi());
    if (control->Kind() == TControl::TKind::Image) {
      const TBitmap& bitmap = static_cast<TImage*>(control)->Picture().Bitmap;
      canvas.Draw(0, 0, bitmap);
      FillBlackAround(window, dc, layout.ToDevice({0, 0, bitmap.Width(), bitmap.Height()}));
    } else if (control->Kind() == TControl::TKind::DrawGrid) {
      auto* grid = static_cast<TDrawGrid*>(control);
      // The border: every device pixel of the window outside the client area's.
      const TRect client = layout.ToDevice(grid->ClientRect());
      FillBlackAround(window, dc, client);
      // The cells in client pixels, drawn from the client's device origin and cut off at
      // its edge.
      SetViewportOrgEx(dc, client.Left, client.Top, nullptr);
      IntersectClipRect(dc, 0, 0, client.Width, client.Height);
      const TRect dirty = layout.ToLogical(paint.rcPaint);
      const TRect origin = grid->ClientRect();
      grid->PaintArea(canvas, {dirty.Left - origin.Left, dirty.Top - origin.Top, dirty.Width,
                               dirty.Height});
    }
  }
  EndPaint(window, &paint);
}

TShiftState KeyShift() {
  TShiftState shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

LRESULT CALLBACK PaintedProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_PAINT:
      PaintControl(window);
      return 0;
    case WM_ERASEBKGND:
      return 1;  // every pixel is painted in WM_PAINT
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN: {
      TControl* control = ControlOf(window);
      if (control == nullptr || control->Kind() != TControl::TKind::DrawGrid) return 0;
      auto* grid = static_cast<TDrawGrid*>(control);
      const Win32Scale scale(Win32DpiOf(*grid));
      if (grid->OnMouseDown)
        grid->OnMouseDown(Win32MouseButton(message), Win32ShiftState(wParam),
                          scale.ToLogical(GET_X_LPARAM(lParam)) - TDrawGrid::kBorder,
                          scale.ToLogical(GET_Y_LPARAM(lParam)) - TDrawGrid::kBorder);
      return 0;
    }
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

TForm* FormOf(HWND window) {
  auto* control = reinterpret_cast<TControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
  if (control == nullptr || control->Kind() != TControl::TKind::Form) return nullptr;
  return static_cast<TForm*>(control);
}

// A form or panel paints the frames of its radio groups.
void PaintFrames(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (const TControl* parent = ControlOf(window)) {
    const Win32Scale scale(Win32DpiOf(*parent));
    for (const TControl* control : parent->Controls()) {
      if (control->Kind() != TControl::TKind::RadioGroup || !control->Visible()) continue;
      const TRect place = scale.ToDevice(Win32RadioFrame(*control));
      RECT frame{place.Left, place.Top, place.Right(), place.Bottom()};
      DrawEdge(dc, &frame, EDGE_ETCHED, BF_RECT);
    }
  }
  EndPaint(window, &paint);
}

// The notices of the form's children, and the close, key and cursor rules of the form.
LRESULT CALLBACK FormProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  switch (message) {
    case WM_COMMAND: {
      const HWND from = reinterpret_cast<HWND>(lParam);
      if (from == nullptr || ControlOf(from) == nullptr) {
        // IsDialogMessageW's Enter and Esc.
        TForm* form = FormOf(GetAncestor(window, GA_ROOT));
        if (form != nullptr && LOWORD(wParam) == IDCANCEL) form->EscapePressed();
        if (form != nullptr && LOWORD(wParam) == IDOK) form->ReturnPressed();
        return 0;
      }
      Win32ControlCommand(*ControlOf(from), from, HIWORD(wParam));
      return 0;
    }
    case WM_HSCROLL:
      if (lParam != 0 && ControlOf(reinterpret_cast<HWND>(lParam)) != nullptr)
        Win32ControlCommand(*ControlOf(reinterpret_cast<HWND>(lParam)),
                            reinterpret_cast<HWND>(lParam), LOWORD(wParam));
      return 0;
    case WM_CTLCOLORSTATIC: {
      // The control's font colour on the form's face.
      HDC dc = reinterpret_cast<HDC>(wParam);
      TControl* control = ControlOf(reinterpret_cast<HWND>(lParam));
      if (control != nullptr) SetTextColor(dc, ColourOf(control->Font().Color));
      const TColor face = control != nullptr ? control->Form().Color() : clBtnFace;
      if (face == clBtnFace) {
        SetBkColor(dc, GetSysColor(COLOR_BTNFACE));
        return reinterpret_cast<LRESULT>(GetSysColorBrush(COLOR_BTNFACE));
      }
      SetBkColor(dc, ColourOf(face));
      return reinterpret_cast<LRESULT>(BrushOf(face));
    }
    case WM_SETCURSOR: {
      if (Win32Busy()) {
        SetCursor(LoadCursorW(nullptr, IDC_WAIT));
        return TRUE;
      }
      const TControl* control = ControlOf(reinterpret_cast<HWND>(wParam));
      if (LOWORD(lParam) == HTCLIENT && control != nullptr &&
          control->Cursor() == TCursor::crNone) {
        SetCursor(nullptr);
        return TRUE;
      }
      break;
    }
    case DM_GETDEFID: {
      const TForm* form = FormOf(window);
      if (form == nullptr) break;
      if (const TButton* button = form->DefaultButton())
        return MAKELRESULT(GetDlgCtrlID(Win32WindowOf(*button)), DC_HASDEFID);
      return 0;
    }
    case WM_ERASEBKGND: {
      const auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      if (form == nullptr || form->Kind() != TControl::TKind::Form || form->Color() == clBtnFace)
        break;
      RECT r;
      GetClientRect(window, &r);
      Win32Canvas canvas(reinterpret_cast<HDC>(wParam));
      canvas.Brush.Color = form->Color();
      canvas.FillRect({0, 0, r.right, r.bottom});
      return 1;
    }
    case WM_PAINT: {
      auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      if (form != nullptr && form->Kind() == TControl::TKind::Form && form->OnPaint) {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        Win32Canvas canvas(dc, Win32DpiOf(*form));
        form->OnPaint(canvas);
        EndPaint(window, &paint);
        return 0;
      }
      PaintFrames(window);
      return 0;
    }
    case WM_LBUTTONDOWN:
    case WM_RBUTTONDOWN:
    case WM_MBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_RBUTTONUP:
    case WM_MBUTTONUP:
    case WM_MOUSEMOVE: {
      auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      if (form == nullptr || form->Kind() != TControl::TKind::Form) break;
      const Win32Scale scale(Win32DpiOf(*form));
      const int x = scale.ToLogical(GET_X_LPARAM(lParam));
      const int y = scale.ToLogical(GET_Y_LPARAM(lParam));
      if (message == WM_MOUSEMOVE) {
        if (!form->OnMouseMove) break;
        form->OnMouseMove(Win32ShiftState(wParam), x, y);
      } else if (message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP) {
        if (!form->OnMouseUp) break;
        form->OnMouseUp(Win32MouseButton(message), Win32ShiftState(wParam), x, y);
      } else {
        if (!form->OnMouseDown) break;
        form->OnMouseDown(Win32MouseButton(message), Win32ShiftState(wParam), x, y);
      }
      return 0;
    }
    case WM_KEYUP:
    case WM_SYSKEYUP: {
      auto* form = reinterpret_cast<TForm*>(GetWindowLongPtrW(window, GWLP_USERDATA));
      if (form == nullptr || form->Kind() != TControl::TKind::Form || !form->OnKeyUp) break;
      form->OnKeyUp(static_cast<int>(wParam), KeyShift());
      return 0;
    }
    case WM_CLOSE:
      if (TForm* form = FormOf(window)) form->Close();
      return 0;
    case WM_DPICHANGED:
      if (Win32FormPeer* peer = FormPeerOf(window)) {
        peer->DpiChanged(LOWORD(wParam), *reinterpret_cast<const RECT*>(lParam));
        return 0;
      }
      break;
    case WM_SYSCOMMAND:
      // No second screen saver over a form that asks for that; the value compared whole.
      if (wParam == SC_SCREENSAVE && GetPropW(window, kAnswersScreenSave) != nullptr) return 1;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

Win32FormPeer* FormPeerOf(HWND window) {
  TForm* form = FormOf(window);
  return form != nullptr ? static_cast<Win32FormPeer*>(form->Peer()) : nullptr;
}

}  // namespace

// --- Between the back end's own files --------------------------------------------------

void RegisterFormClass() {
  static const bool registered = [] {
    INITCOMMONCONTROLSEX controls{sizeof controls, ICC_BAR_CLASSES | ICC_STANDARD_CLASSES};
    InitCommonControlsEx(&controls);
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = FormProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    windowClass.hbrBackground = reinterpret_cast<HBRUSH>(COLOR_BTNFACE + 1);
    windowClass.hIcon = LoadIconW(GetModuleHandleW(nullptr), MAKEINTRESOURCEW(100));
    windowClass.lpszClassName = kFormClass;
    WNDCLASSEXW paintedClass{};
    paintedClass.cbSize = sizeof paintedClass;
    paintedClass.lpfnWndProc = PaintedProc;
    paintedClass.hInstance = GetModuleHandleW(nullptr);
    paintedClass.hCursor = LoadCursorW(nullptr, IDC_ARROW);
    paintedClass.lpszClassName = kPaintedClass;
    return RegisterClassExW(&windowClass) != 0 && RegisterClassExW(&paintedClass) != 0;
  }();
  (void)registered;
}

// --- The back end's entry points -------------------------------------------------------

HWND Win32WindowOf(const TControl& control) {
  if (control.Peer() == nullptr) return nullptr;
  if (control.Kind() == TControl::TKind::Form)
    return static_cast<Win32FormPeer*>(control.Peer())->Window();
  return Win32ControlWindow(control);
}

unsigned Win32DpiOf(const TControl& control) {
  const TControl* form = &control;
  while (form->Parent() != nullptr) form = form->Parent();
  if (form->Kind() != TControl::TKind::Form || form->Peer() == nullptr) return kLogicalDpi;
  return static_cast<const Win32FormPeer*>(form->Peer())->Dpi();
}

TRect Win32PaintedDeviceRect(const TControl& control, const TRect& area) {
  return PaintedLayout(control).ToDevice(area);
}

void Win32AnswerScreenSave(const TForm& form) {
  SetPropW(Win32WindowOf(form), kAnswersScreenSave, reinterpret_cast<HANDLE>(1));
}

TMouseButton Win32MouseButton(unsigned message) {
  if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) return TMouseButton::mbRight;
  if (message == WM_MBUTTONDOWN || message == WM_MBUTTONUP) return TMouseButton::mbMiddle;
  return TMouseButton::mbLeft;
}

TShiftState Win32ShiftState(std::uintptr_t keys) {
  TShiftState shift = 0;
  if (keys & MK_SHIFT) shift |= ssShift;
  if (keys & MK_CONTROL) shift |= ssCtrl;
  if (keys & MK_LBUTTON) shift |= ssLeft;
  if (keys & MK_RBUTTON) shift |= ssRight;
  if (keys & MK_MBUTTON) shift |= ssMiddle;
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& form) {
  RegisterFormClass();
  return std::make_unique<Win32FormPeer>(form);
}

