// The Win32 back end's controls: every control a child window of the system's classes
// (STATIC, BUTTON, EDIT, the track bar) or of our own (the panel, and the image and grid
// that paint through the canvas). Their notices reach them from the parent's window
// procedure (Win32Form.cpp) through Win32ControlCommand.

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "forms/Backend.h"
#include "forms/Controls.h"
#include "win32/Win32Dpi.h"
#include "win32/Win32Forms.h"
#include "win32/Win32Text.h"

// After our headers: <windows.h> defines names our headers use.
#include <windows.h>

#include <commctrl.h>  // after <windows.h>, whose types it uses

namespace {

int nextControlId = 100;

HWND ParentWindowOf(const TControl& control) {
  return control.Parent() != nullptr ? Win32WindowOf(*control.Parent()) : nullptr;
}

class Win32ControlPeer : public TControlPeer {
 public:
  Win32ControlPeer(TControl& control, const wchar_t* windowClass, DWORD style, DWORD exStyle = 0)
      : control_(control), id_(nextControlId++) {
    window_ = CreateWindowExW(exStyle, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                              ParentWindowOf(control), reinterpret_cast<HMENU>(INT_PTR{id_}),
                              GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&control));
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(control.Font(), Dpi())),
                 FALSE);
  }
  ~Win32ControlPeer() override {
    if (IsWindow(window_)) DestroyWindow(window_);
  }

  HWND Window() const { return window_; }

  void Changed(TProperty what) override {
    switch (what) {
      case TProperty::Bounds:
        ApplyBounds();
        break;
      case TProperty::Font:
        ApplyFont(control_);
        break;
      case TProperty::Visible:
        ShowWindow(window_, control_.Visible() ? SW_SHOWNA : SW_HIDE);
        break;
      case TProperty::Enabled:
        EnableWindow(window_, control_.Enabled() ? TRUE : FALSE);
        break;
      case TProperty::Cursor:
        RefreshCursor();  // otherwise asked for in WM_SETCURSOR
        break;
      case TProperty::Caption:
      case TProperty::Value:
      case TProperty::Style:
        KindChanged(what);
        break;
      case TProperty::Color:
        break;
    }
  }
  int TextWidth(const std::string& text) const override {
    return TextWidthIn(window_, control_.Font(), Dpi(), text);
  }
  void SetFocus() override { ::SetFocus(window_); }
  void Repaint() override {
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
  }
  // `area` is in logical pixels; the window's are device ones.
  void RepaintRect(const TRect& area) override {
    const TRect device = DeviceRect(area);
    const RECT r{device.Left, device.Top, device.Right(), device.Bottom()};
    InvalidateRect(window_, &r, FALSE);
    UpdateWindow(window_);
  }
  void Invalidate() override { InvalidateRect(window_, nullptr, FALSE); }

  // A WM_COMMAND or WM_HSCROLL from one of the control's windows.
  virtual void Command(HWND /*from*/, int /*code*/) {}
  // The control's windows in Tab order.
  virtual std::vector<HWND> TabWindows() const { return {window_}; }

  // The control's font, and that of the controls inside it that take their parent's.
  static void ApplyFont(TControl& control) {
    if (auto* peer = dynamic_cast<Win32ControlPeer*>(control.Peer())) peer->FontChanged();
    for (TControl* child : control.Controls()) ApplyFont(*child);
  }
  // The form's DPI changed: the control's font and place anew, and its children's.
  static void ApplyDpi(TControl& control) {
    if (auto* peer = dynamic_cast<Win32ControlPeer*>(control.Peer())) {
      peer->FontChanged();
      peer->ApplyBounds();
    }
    for (TControl* child : control.Controls()) ApplyDpi(*child);
  }

 protected:
  virtual void KindChanged(TProperty) {}
  virtual void Arrange() {}
  // A rectangle of the control's logical pixels in its window's device pixels.
  virtual TRect DeviceRect(const TRect& area) const { return Scale().ToDevice(area); }
  virtual void FontChanged() {
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(control_.Font(), Dpi())),
                 TRUE);
  }
  // The DPI the control's form lays out at, and its mapping of logical pixels.
  unsigned Dpi() const { return Win32DpiOf(control_); }
  Win32Scale Scale() const { return Win32Scale(Dpi()); }
  // The bounds, in the parent's client area, in device pixels.
  void ApplyBounds() {
    const TRect r = Scale().ToDevice(control_.BoundsRect());
    MoveWindow(window_, r.Left, r.Top, r.Width, r.Height, TRUE);
    InvalidateRect(window_, nullptr, TRUE);
    Arrange();
  }
  void SetStyleBits(DWORD bits, bool on) {
    LONG_PTR style = GetWindowLongPtrW(window_, GWL_STYLE);
    style = on ? (style | bits) : (style & ~static_cast<LONG_PTR>(bits));
    SetWindowLongPtrW(window_, GWL_STYLE, style);
    InvalidateRect(window_, nullptr, TRUE);
  }

  TControl& control_;
  int id_;
  HWND window_;
};

class Win32LabelPeer final : public Win32ControlPeer {
 public:
  explicit Win32LabelPeer(TControl& control)
      : Win32ControlPeer(control, L"STATIC", SS_LEFT | SS_NOPREFIX) {}

 protected:
  void KindChanged(TProperty what) override {
    auto& label = static_cast<TLabel&>(control_);
    if (what == TProperty::Caption) SetWindowTextW(window_, LabelText(label.Caption()).c_str());
    // One line centred in the box's height.
    if (what == TProperty::Style)
      SetStyleBits(SS_CENTERIMAGE, label.Layout() == TTextLayout::tlCenter);
  }
};

// A static text: its lines aligned in its box; auto-sized to what DrawTextW measures.
// Its font's height is the character height (TFontHeight).
class Win32StaticTextPeer final : public Win32ControlPeer {
 public:
  explicit Win32StaticTextPeer(TControl& control)
      : Win32ControlPeer(control, L"STATIC", SS_LEFT | SS_NOPREFIX) {
    FontChanged();
  }

  int TextWidth(const std::string& text) const override {
    return TextWidthIn(window_, control_.Font(), Dpi(), text, TFontHeight::Character);
  }
  TSize CaptionExtent() const override {
    HDC dc = GetDC(window_);
    HGDIOBJ previous = SelectObject(dc, TextFont());
    const std::wstring text = LabelText(control_.Caption());
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(window_, dc);
    const Win32Scale scale = Scale();
    return {scale.ExtentToLogical(r.right - r.left), scale.ExtentToLogical(r.bottom - r.top)};
  }

 protected:
  void KindChanged(TProperty what) override {
    auto& text = static_cast<TStaticText&>(control_);
    if (what == TProperty::Caption) SetWindowTextW(window_, LabelText(text.Caption()).c_str());
    if (what == TProperty::Style) {
      SetStyleBits(SS_RIGHT | SS_CENTER, false);
      if (text.Alignment() == TAlignment::taRightJustify) SetStyleBits(SS_RIGHT, true);
      if (text.Alignment() == TAlignment::taCenter) SetStyleBits(SS_CENTER, true);
    }
  }
  void FontChanged() override {
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(TextFont()), TRUE);
  }

 private:
  HFONT TextFont() const { return FontOf(control_.Font(), Dpi(), TFontHeight::Character); }
};

// An image or a grid: a window of our own class that paints through the canvas.
class Win32PaintedPeer final : public Win32ControlPeer {
 public:
  explicit Win32PaintedPeer(TControl& control) : Win32ControlPeer(control, kPaintedClass, 0) {}

 protected:
  void KindChanged(TProperty) override { InvalidateRect(window_, nullptr, FALSE); }
  // As the paint lays the pixels out: a grid's cells from its client origin.
  TRect DeviceRect(const TRect& area) const override {
    return Win32PaintedDeviceRect(control_, area);
  }
};

class Win32ButtonPeer final : public Win32ControlPeer {
 public:
  explicit Win32ButtonPeer(TControl& control)
      : Win32ControlPeer(control, L"BUTTON", BS_PUSHBUTTON | WS_TABSTOP) {}

  void Command(HWND, int code) override {
    if (code == BN_CLICKED) static_cast<TButton&>(control_).Click();
  }

 protected:
  void KindChanged(TProperty what) override {
    auto& button = static_cast<TButton&>(control_);
    if (what == TProperty::Caption) SetWindowTextW(window_, Widen(button.Caption()).c_str());
    if (what == TProperty::Style)
      SendMessageW(window_, BM_SETSTYLE, button.Default() ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON, TRUE);
  }
};

class Win32EditPeer final : public Win32ControlPeer {
 public:
  explicit Win32EditPeer(TControl& control)
      : Win32ControlPeer(control, L"EDIT", ES_AUTOHSCROLL | WS_TABSTOP, WS_EX_CLIENTEDGE) {}

  void Command(HWND, int code) override {
    if (code != EN_CHANGE || settingText_) return;
    const int length = GetWindowTextLengthW(window_);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(window_, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    static_cast<TEdit&>(control_).TextEdited(Narrow(text));
  }

 protected:
  void KindChanged(TProperty what) override {
    auto& edit = static_cast<TEdit&>(control_);
    if (what == TProperty::Value) {
      settingText_ = true;
      SetWindowTextW(window_, Widen(edit.Text()).c_str());
      settingText_ = false;
    }
    if (what == TProperty::Style) SendMessageW(window_, EM_SETLIMITTEXT, edit.MaxLength(), 0);
  }

 private:
  bool settingText_ = false;
};

// The panel is a window of the forms' class: it passes its children's notices on.
class Win32PanelPeer final : public Win32ControlPeer {
 public:
  explicit Win32PanelPeer(TControl& control)
      : Win32ControlPeer(control, kFormClass, WS_CLIPSIBLINGS) {}

 protected:
  void KindChanged(TProperty what) override {
    if (what != TProperty::Style) return;
    LONG_PTR exStyle = GetWindowLongPtrW(window_, GWL_EXSTYLE) &
                       ~(WS_EX_STATICEDGE | WS_EX_WINDOWEDGE | WS_EX_DLGMODALFRAME);
    switch (static_cast<TPanel&>(control_).BevelOuter()) {
      case TBevelCut::bvNone:
        break;
      case TBevelCut::bvLowered:
        exStyle |= WS_EX_STATICEDGE;
        break;
      case TBevelCut::bvRaised:
        exStyle |= WS_EX_DLGMODALFRAME;
        break;
    }
    SetWindowLongPtrW(window_, GWL_EXSTYLE, exStyle);
    SetWindowPos(window_, nullptr, 0, 0, 0, 0,
                 SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_FRAMECHANGED);
  }
};

class Win32CheckBoxPeer final : public Win32ControlPeer {
 public:
  explicit Win32CheckBoxPeer(TControl& control)
      : Win32ControlPeer(control, L"BUTTON", BS_AUTOCHECKBOX | WS_TABSTOP) {}

  void Command(HWND, int code) override {
    if (code == BN_CLICKED)
      static_cast<TCheckBox&>(control_).Toggled(SendMessageW(window_, BM_GETCHECK, 0, 0) ==
                                                BST_CHECKED);
  }

 protected:
  void KindChanged(TProperty what) override {
    auto& box = static_cast<TCheckBox&>(control_);
    if (what == TProperty::Caption) SetWindowTextW(window_, Widen(box.Caption()).c_str());
    if (what == TProperty::Value)
      SendMessageW(window_, BM_SETCHECK, box.Checked() ? BST_CHECKED : BST_UNCHECKED, 0);
    // The caption at the left edge, the box at the right one.
    if (what == TProperty::Style)
      SetStyleBits(BS_LEFTTEXT | BS_RIGHTBUTTON, box.Alignment() == TAlignment::taLeftJustify);
  }
};

// A captioned frame and one radio button per item, all children of the group's parent
// (so that their clicks reach it), the buttons in equal cells below the caption, column
// by column. The parent paints the etched frame (FramePaint); the caption's static
// stands over its top line.
class Win32RadioGroupPeer final : public Win32ControlPeer {
 public:
  explicit Win32RadioGroupPeer(TControl& control)
      : Win32ControlPeer(control, L"STATIC", SS_LEFT | SS_NOPREFIX) {}
  ~Win32RadioGroupPeer() override { DestroyButtons(); }

  // The frame in the parent's client pixels: from the middle of the caption line down.
  RECT FrameRect() const {
    const TRect& r = control_.BoundsRect();
    const int top = r.Top + control_.Font().Height / 2;
    return RECT{r.Left, top, r.Left + r.Width, r.Top + r.Height};
  }

  void Command(HWND from, int code) override {
    if (code != BN_CLICKED) return;
    for (std::size_t i = 0; i < buttons_.size(); ++i)
      if (buttons_[i] == from)
        static_cast<TRadioGroup&>(control_).SetItemIndex(static_cast<int>(i));
  }
  std::vector<HWND> TabWindows() const override { return buttons_; }
  HWND Button(int index) const {
    return index >= 0 && index < static_cast<int>(buttons_.size()) ? buttons_[index] : nullptr;
  }

 protected:
  void KindChanged(TProperty what) override {
    auto& group = static_cast<TRadioGroup&>(control_);
    if (what == TProperty::Caption) {
      SetWindowTextW(window_, Widen(group.Caption()).c_str());
      Arrange();
    }
    if (what == TProperty::Style) MakeButtons();
    if (what == TProperty::Value) {
      for (std::size_t i = 0; i < buttons_.size(); ++i)
        SendMessageW(buttons_[i], BM_SETCHECK,
                     static_cast<int>(i) == group.ItemIndex() ? BST_CHECKED : BST_UNCHECKED, 0);
    }
  }
  void FontChanged() override {
    Win32ControlPeer::FontChanged();
    for (HWND button : buttons_)
      SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(control_.Font(), Dpi())),
                   TRUE);
    Arrange();
  }
  void Arrange() override {
    const TRect& r = control_.BoundsRect();
    const int textHeight = control_.Font().Height;
    const int captionWidth = control_.Caption().empty() ? 0 : TextWidth(control_.Caption()) + 4;
    const Win32Scale scale = Scale();
    const TRect caption = scale.ToDevice(
        {r.Left + 8, r.Top, std::min(captionWidth, std::max(0, r.Width - 16)), textHeight});
    MoveWindow(window_, caption.Left, caption.Top, caption.Width, caption.Height, TRUE);
    InvalidateRect(GetParent(window_), nullptr, TRUE);
    auto& group = static_cast<TRadioGroup&>(control_);
    // The system's button draws its mark and caption with margins of its own.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
      const TRect place = group.ButtonRect(static_cast<int>(i), textHeight);
      const TRect button = scale.ToDevice(
          {r.Left + place.Left, r.Top + place.Top, place.Width - 8, place.Height - 2});
      SetWindowPos(buttons_[i], nullptr, button.Left, button.Top, button.Width, button.Height,
                   SWP_NOZORDER | SWP_NOACTIVATE);
    }
  }

 private:
  void DestroyButtons() {
    for (HWND button : buttons_)
      if (IsWindow(button)) DestroyWindow(button);
    buttons_.clear();
  }
  void MakeButtons() {
    DestroyButtons();
    const auto& items = static_cast<TRadioGroup&>(control_).Items();
    HWND after = window_;
    for (std::size_t i = 0; i < items.size(); ++i) {
      // The first button starts a group: the arrow keys move within it, Tab leaves it.
      const DWORD style =
          WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
      HWND button = CreateWindowExW(
          0, L"BUTTON", Widen(items[i]).c_str(), style, 0, 0, 0, 0, GetParent(window_),
          reinterpret_cast<HMENU>(INT_PTR{nextControlId++}), GetModuleHandleW(nullptr), nullptr);
      SetWindowLongPtrW(button, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&control_));
      SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(control_.Font(), Dpi())),
                   FALSE);
      // Above the frame, so the frame does not paint over them.
      SetWindowPos(button, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
      after = button;
      buttons_.push_back(button);
    }
    Arrange();
  }

  std::vector<HWND> buttons_;
};

class Win32TrackBarPeer final : public Win32ControlPeer {
 public:
  explicit Win32TrackBarPeer(TControl& control)
      : Win32ControlPeer(control, TRACKBAR_CLASSW,
                         TBS_HORZ | TBS_BOTTOM | TBS_AUTOTICKS | WS_TABSTOP) {}

  void Command(HWND, int) override {
    if (quiet_) return;
    static_cast<TTrackBar&>(control_).SetPosition(
        static_cast<int>(SendMessageW(window_, TBM_GETPOS, 0, 0)));
  }

 protected:
  void KindChanged(TProperty what) override {
    auto& bar = static_cast<TTrackBar&>(control_);
    quiet_ = true;  // the control clamps and reports its own position
    if (what == TProperty::Style) {
      SendMessageW(window_, TBM_SETRANGEMIN, FALSE, bar.Min());
      SendMessageW(window_, TBM_SETRANGEMAX, TRUE, bar.Max());
      SendMessageW(window_, TBM_SETLINESIZE, 0, bar.LineSize());
      SendMessageW(window_, TBM_SETPAGESIZE, 0, bar.PageSize());
      SendMessageW(window_, TBM_SETTICFREQ, bar.Frequency(), 0);
    }
    if (what == TProperty::Value) SendMessageW(window_, TBM_SETPOS, TRUE, bar.Position());
    quiet_ = false;
  }
  // The thumb at the scale of the rest: the system's own length is 21 device pixels at
  // any DPI. Left as the system makes it at 96 dpi.
  void Arrange() override {
    constexpr int kThumbLength = 21;
    const bool fixed = (GetWindowLongPtrW(window_, GWL_STYLE) & TBS_FIXEDLENGTH) != 0;
    if (Scale().Unscaled() && !fixed) return;
    SetStyleBits(TBS_FIXEDLENGTH, true);
    SendMessageW(window_, TBM_SETTHUMBLENGTH, Scale().ToDevice(kThumbLength), 0);
  }

 private:
  bool quiet_ = false;
};

}  // namespace

// --- Between the back end's own files --------------------------------------------------

HWND Win32ControlWindow(const TControl& control) {
  return static_cast<Win32ControlPeer*>(control.Peer())->Window();
}

void Win32ControlCommand(TControl& control, HWND from, int code) {
  if (auto* peer = dynamic_cast<Win32ControlPeer*>(control.Peer())) peer->Command(from, code);
}

void Win32ApplyFont(TControl& control) { Win32ControlPeer::ApplyFont(control); }

void Win32ApplyDpi(TControl& control) { Win32ControlPeer::ApplyDpi(control); }

std::vector<HWND> Win32TabWindows(const TControl& control) {
  auto* peer = dynamic_cast<Win32ControlPeer*>(control.Peer());
  if (peer == nullptr) return {};
  return peer->TabWindows();
}

TRect Win32RadioFrame(const TControl& group) {
  const RECT frame = static_cast<const Win32RadioGroupPeer*>(group.Peer())->FrameRect();
  return {frame.left, frame.top, frame.right - frame.left, frame.bottom - frame.top};
}

// --- The back end's entry points -------------------------------------------------------

HWND Win32RadioButtonOf(const TRadioGroup& group, int index) {
  return static_cast<Win32RadioGroupPeer*>(group.Peer())->Button(index);
}

std::unique_ptr<TControlPeer> CreatePeer(TControl& control) {
  RegisterFormClass();
  switch (control.Kind()) {
    case TControl::TKind::Label:
      return std::make_unique<Win32LabelPeer>(control);
    case TControl::TKind::Button:
      return std::make_unique<Win32ButtonPeer>(control);
    case TControl::TKind::Edit:
      return std::make_unique<Win32EditPeer>(control);
    case TControl::TKind::Panel:
      return std::make_unique<Win32PanelPeer>(control);
    case TControl::TKind::CheckBox:
      return std::make_unique<Win32CheckBoxPeer>(control);
    case TControl::TKind::RadioGroup:
      return std::make_unique<Win32RadioGroupPeer>(control);
    case TControl::TKind::TrackBar:
      return std::make_unique<Win32TrackBarPeer>(control);
    case TControl::TKind::StaticText:
      return std::make_unique<Win32StaticTextPeer>(control);
    case TControl::TKind::Image:
    case TControl::TKind::DrawGrid:
      return std::make_unique<Win32PaintedPeer>(control);
    default:
      return std::make_unique<Win32ControlPeer>(control, L"STATIC", 0);
  }
}
