// The Win32 back end of the forms framework: every form a top-level window of our own
// class, every control a child window (the system's STATIC, BUTTON, EDIT and track bar
// classes). Input comes back through the parent's WM_COMMAND and WM_HSCROLL; the Tab,
// Enter and Esc keys through IsDialogMessageW in the modal loop.

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <tuple>
#include <vector>

#include "forms/Backend.h"
#include "forms/Dialogs.h"
#include "forms/Forms.h"
#include "forms/Grids.h"
#include "win32/Win32Forms.h"
#include "win32/Win32Graphics.h"
#include "win32/Win32Text.h"

// After our headers: <windows.h> defines names our headers use.
#include <windows.h>

#include <commctrl.h>  // after <windows.h>, whose types it uses
#include <windowsx.h>  // GET_X_LPARAM

namespace {

constexpr wchar_t kFormClass[] = L"VarnokForm";
// The controls that paint themselves through the framework's canvas: image and grid.
constexpr wchar_t kPaintedClass[] = L"VarnokPainted";
// Set on a form's window that answers the system's screen-saver command itself.
constexpr wchar_t kAnswersScreenSave[] = L"VarnokAnswersScreenSave";
std::string applicationTitle;
bool busy = false;
int nextControlId = 100;

// --- Text ------------------------------------------------------------------------------

// A label's line breaks: the forms write "\r", a static control breaks at "\r\n".
std::wstring LabelText(const std::string& text) {
  std::wstring wide = Widen(text);
  std::wstring out;
  for (std::size_t i = 0; i < wide.size(); ++i) {
    if (wide[i] == L'\r' && (i + 1 >= wide.size() || wide[i + 1] != L'\n')) out += L"\r\n";
    else out += wide[i];
  }
  return out;
}

// --- Fonts -----------------------------------------------------------------------------

// What a font's pixel height measures. The dialogs' controls take it as the cell height
// (the ascent plus the descent), as their layout was drawn for. The static texts take it
// as the character height, the em, which is what the Qt back end gives every font: their
// glyphs and line pitch (the cell, some 1.16 em in the sans faces) are then the Linux
// program's, a 12-pixel text keeps its larger pitch beside an 11-pixel one as there,
// and their face is a scalable one, which the clock's 27 pixels need.
enum class TFontHeight : std::uint8_t { Cell, Character };

// One GDI font per framework font and height measure, kept for the program's life.
HFONT FontOf(const TFont& font, TFontHeight measure = TFontHeight::Cell) {
  static std::map<std::tuple<std::string, int, int, TFontHeight>, HFONT> fonts;
  const auto key = std::make_tuple(font.Name, font.Height, font.Weight, measure);
  auto found = fonts.find(key);
  if (found != fonts.end()) return found->second;
  // A positive height asks for the cell height, a negative one for the character height.
  const bool character = measure == TFontHeight::Character;
  HFONT handle = CreateFontW(character ? -font.Height : font.Height, 0, 0, 0, font.Weight, FALSE,
                             FALSE, FALSE, DEFAULT_CHARSET,
                             character ? OUT_TT_PRECIS : OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                             character ? ANTIALIASED_QUALITY : DEFAULT_QUALITY,
                             DEFAULT_PITCH | FF_SWISS, Widen(font.Name).c_str());
  fonts.emplace(key, handle);
  return handle;
}

COLORREF ColourOf(TColor colour) {
  if (colour == clWindowText) return GetSysColor(COLOR_WINDOWTEXT);
  return static_cast<COLORREF>(colour & 0xFFFFFF);
}

int TextWidthIn(HWND window, const TFont& font, const std::string& text,
                TFontHeight measure = TFontHeight::Cell) {
  HDC dc = GetDC(window);
  HGDIOBJ previous = SelectObject(dc, FontOf(font, measure));
  const std::wstring wide = Widen(text);
  SIZE size{};
  GetTextExtentPoint32W(dc, wide.c_str(), static_cast<int>(wide.size()), &size);
  SelectObject(dc, previous);
  ReleaseDC(window, dc);
  return size.cx;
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

// --- Controls --------------------------------------------------------------------------

// The control a child window shows (set when the window is made).
TControl* ControlOf(HWND window) {
  return reinterpret_cast<TControl*>(GetWindowLongPtrW(window, GWLP_USERDATA));
}

HWND ParentWindowOf(const TControl& control) {
  return control.Parent() != nullptr ? Win32WindowOf(*control.Parent()) : nullptr;
}

// A cursor setting takes effect at once where the pointer rests over one of our windows:
// the system asks for the cursor only when the pointer moves.
void RefreshCursor() {
  POINT at{};
  if (GetCursorPos(&at) == 0) return;
  HWND under = WindowFromPoint(at);
  if (under == nullptr || GetWindowThreadProcessId(under, nullptr) != GetCurrentThreadId()) return;
  SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

class Win32ControlPeer : public TControlPeer {
 public:
  Win32ControlPeer(TControl& control, const wchar_t* windowClass, DWORD style, DWORD exStyle = 0)
      : control_(control), id_(nextControlId++) {
    window_ = CreateWindowExW(exStyle, windowClass, L"", WS_CHILD | WS_VISIBLE | style, 0, 0, 0, 0,
                              ParentWindowOf(control), reinterpret_cast<HMENU>(INT_PTR{id_}),
                              GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&control));
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(control.Font())), FALSE);
  }
  ~Win32ControlPeer() override {
    if (IsWindow(window_)) DestroyWindow(window_);
  }

  HWND Window() const { return window_; }

  void Changed(TProperty what) override {
    switch (what) {
      case TProperty::Bounds: {
        const TRect& r = control_.BoundsRect();
        MoveWindow(window_, r.Left, r.Top, r.Width, r.Height, TRUE);
        InvalidateRect(window_, nullptr, TRUE);
        Arrange();
        break;
      }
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
    return TextWidthIn(window_, control_.Font(), text);
  }
  void SetFocus() override { ::SetFocus(window_); }
  void Repaint() override {
    InvalidateRect(window_, nullptr, TRUE);
    UpdateWindow(window_);
  }
  void RepaintRect(const TRect& area) override {
    const RECT r{area.Left, area.Top, area.Right(), area.Bottom()};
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

 protected:
  virtual void KindChanged(TProperty) {}
  virtual void Arrange() {}
  virtual void FontChanged() {
    SendMessageW(window_, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(control_.Font())), TRUE);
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
    return TextWidthIn(window_, control_.Font(), text, TFontHeight::Character);
  }
  TSize CaptionExtent() const override {
    HDC dc = GetDC(window_);
    HGDIOBJ previous = SelectObject(dc, TextFont());
    const std::wstring text = LabelText(control_.Caption());
    RECT r{0, 0, 0, 0};
    DrawTextW(dc, text.c_str(), static_cast<int>(text.size()), &r, DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(window_, dc);
    return {r.right - r.left, r.bottom - r.top};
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
  HFONT TextFont() const { return FontOf(control_.Font(), TFontHeight::Character); }
};

// An image or a grid: a window of our own class that paints through the canvas.
class Win32PaintedPeer final : public Win32ControlPeer {
 public:
  explicit Win32PaintedPeer(TControl& control) : Win32ControlPeer(control, kPaintedClass, 0) {}

 protected:
  void KindChanged(TProperty) override { InvalidateRect(window_, nullptr, FALSE); }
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
      SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(control_.Font())), TRUE);
    Arrange();
  }
  void Arrange() override {
    const TRect& r = control_.BoundsRect();
    const int textHeight = control_.Font().Height;
    const int captionWidth = control_.Caption().empty() ? 0 : TextWidth(control_.Caption()) + 4;
    MoveWindow(window_, r.Left + 8, r.Top, std::min(captionWidth, std::max(0, r.Width - 16)),
               textHeight, TRUE);
    InvalidateRect(GetParent(window_), nullptr, TRUE);
    auto& group = static_cast<TRadioGroup&>(control_);
    // The system's button draws its mark and caption with margins of its own.
    for (std::size_t i = 0; i < buttons_.size(); ++i) {
      const TRect place = group.ButtonRect(static_cast<int>(i), textHeight);
      SetWindowPos(buttons_[i], nullptr, r.Left + place.Left, r.Top + place.Top, place.Width - 8,
                   place.Height - 2, SWP_NOZORDER | SWP_NOACTIVATE);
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
      SendMessageW(button, WM_SETFONT, reinterpret_cast<WPARAM>(FontOf(control_.Font())), FALSE);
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

 private:
  bool quiet_ = false;
};

// --- Forms -----------------------------------------------------------------------------

class Win32FormPeer final : public TFormPeer {
 public:
  explicit Win32FormPeer(TForm& form) : form_(form) {
    window_ = CreateWindowExW(WS_EX_DLGMODALFRAME | WS_EX_CONTROLPARENT, kFormClass, L"", Style(),
                              CW_USEDEFAULT, CW_USEDEFAULT, 0, 0, OwnerOf(form), nullptr,
                              GetModuleHandleW(nullptr), nullptr);
    SetWindowLongPtrW(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(&form));
  }
  ~Win32FormPeer() override {
    if (IsWindow(window_)) {
      SetWindowLongPtrW(window_, GWLP_USERDATA, 0);  // no more messages to the form
      RemovePropW(window_, kAnswersScreenSave);
      DestroyWindow(window_);
    }
  }

  HWND Window() const { return window_; }

  void Changed(TProperty what) override {
    switch (what) {
      case TProperty::Bounds:
        ApplyBounds();
        break;
      case TProperty::Caption:
        SetWindowTextW(window_, Widen(form_.Caption()).c_str());
        break;
      case TProperty::Font:
        for (TControl* child : form_.Controls()) Win32ControlPeer::ApplyFont(*child);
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
    return TextWidthIn(window_, form_.Font(), text);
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
  void ApplyBounds() {
    RECT r{form_.Left(), form_.Top(), form_.Left() + form_.Width(), form_.Top() + form_.Height()};
    AdjustWindowRectEx(&r, Style(), FALSE,
                       static_cast<DWORD>(GetWindowLongPtrW(window_, GWL_EXSTYLE)));
    SetWindowPos(window_, nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top,
                 SWP_NOZORDER | SWP_NOACTIVATE);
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
      auto* peer = dynamic_cast<Win32ControlPeer*>(control->Peer());
      if (peer == nullptr) continue;
      for (HWND window : peer->TabWindows()) {
        SetWindowPos(window, after, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE | SWP_NOACTIVATE);
        after = window;
      }
    }
  }

  TForm& form_;
  HWND window_;
  bool modalDone_ = false;
};

// Paints an image (its picture at the top-left on black) or a grid (a black border, the
// cells that meet the update region through OnDrawCell, black between them).
void PaintControl(HWND window) {
  PAINTSTRUCT paint;
  HDC dc = BeginPaint(window, &paint);
  if (TControl* control = ControlOf(window)) {
    Win32Canvas canvas(dc);
    const TRect dirty{paint.rcPaint.left, paint.rcPaint.top, paint.rcPaint.right - paint.rcPaint.left,
                      paint.rcPaint.bottom - paint.rcPaint.top};
    if (control->Kind() == TControl::TKind::Image) {
      const TBitmap& bitmap = static_cast<TImage*>(control)->Picture().Bitmap;
      canvas.Draw(0, 0, bitmap);
    } else if (control->Kind() == TControl::TKind::DrawGrid) {
      auto* grid = static_cast<TDrawGrid*>(control);
      canvas.Brush.Color = clBlack;
      canvas.FrameRect({0, 0, grid->Width(), grid->Height()});
      const TRect client = grid->ClientRect();
      SetViewportOrgEx(dc, client.Left, client.Top, nullptr);
      IntersectClipRect(dc, 0, 0, client.Width, client.Height);
      grid->PaintArea(canvas, {dirty.Left - client.Left, dirty.Top - client.Top, dirty.Width,
                               dirty.Height});
    }
  }
  EndPaint(window, &paint);
}

TShiftState ShiftOf(WPARAM keys) {
  TShiftState shift = 0;
  if (keys & MK_SHIFT) shift |= ssShift;
  if (keys & MK_CONTROL) shift |= ssCtrl;
  if (keys & MK_LBUTTON) shift |= ssLeft;
  if (keys & MK_RBUTTON) shift |= ssRight;
  if (keys & MK_MBUTTON) shift |= ssMiddle;
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

TShiftState KeyShift() {
  TShiftState shift = 0;
  if (GetKeyState(VK_SHIFT) < 0) shift |= ssShift;
  if (GetKeyState(VK_CONTROL) < 0) shift |= ssCtrl;
  if (GetKeyState(VK_MENU) < 0) shift |= ssAlt;
  return shift;
}

TMouseButton ButtonOf(UINT message) {
  if (message == WM_RBUTTONDOWN || message == WM_RBUTTONUP) return TMouseButton::mbRight;
  if (message == WM_MBUTTONDOWN || message == WM_MBUTTONUP) return TMouseButton::mbMiddle;
  return TMouseButton::mbLeft;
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
      if (grid->OnMouseDown)
        grid->OnMouseDown(ButtonOf(message), ShiftOf(wParam),
                          GET_X_LPARAM(lParam) - TDrawGrid::kBorder,
                          GET_Y_LPARAM(lParam) - TDrawGrid::kBorder);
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
    for (const TControl* control : parent->Controls()) {
      if (control->Kind() != TControl::TKind::RadioGroup || !control->Visible()) continue;
      RECT frame = static_cast<const Win32RadioGroupPeer*>(control->Peer())->FrameRect();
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
      if (auto* peer = dynamic_cast<Win32ControlPeer*>(ControlOf(from)->Peer()))
        peer->Command(from, HIWORD(wParam));
      return 0;
    }
    case WM_HSCROLL:
      if (lParam != 0 && ControlOf(reinterpret_cast<HWND>(lParam)) != nullptr) {
        if (auto* peer =
                dynamic_cast<Win32ControlPeer*>(ControlOf(reinterpret_cast<HWND>(lParam))->Peer()))
          peer->Command(reinterpret_cast<HWND>(lParam), LOWORD(wParam));
      }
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
      if (busy) {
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
        Win32Canvas canvas(dc);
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
      const int x = GET_X_LPARAM(lParam);
      const int y = GET_Y_LPARAM(lParam);
      if (message == WM_MOUSEMOVE) {
        if (!form->OnMouseMove) break;
        form->OnMouseMove(ShiftOf(wParam), x, y);
      } else if (message == WM_LBUTTONUP || message == WM_RBUTTONUP || message == WM_MBUTTONUP) {
        if (!form->OnMouseUp) break;
        form->OnMouseUp(ButtonOf(message), ShiftOf(wParam), x, y);
      } else {
        if (!form->OnMouseDown) break;
        form->OnMouseDown(ButtonOf(message), ShiftOf(wParam), x, y);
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
    case WM_SYSCOMMAND:
      // No second screen saver over a form that asks for that; the value compared whole.
      if (wParam == SC_SCREENSAVE && GetPropW(window, kAnswersScreenSave) != nullptr) return 1;
      break;
    default:
      break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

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

}  // namespace

// --- Text ------------------------------------------------------------------------------

std::wstring Widen(const std::string& text) {
  if (text.empty()) return {};
  const int length =
      MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
  return wide;
}

std::string Narrow(const std::wstring& text) {
  if (text.empty()) return {};
  const int length = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), narrow.data(), length,
                      nullptr, nullptr);
  return narrow;
}

// --- The back end's entry points -------------------------------------------------------

HWND Win32WindowOf(const TControl& control) {
  if (control.Peer() == nullptr) return nullptr;
  if (control.Kind() == TControl::TKind::Form)
    return static_cast<Win32FormPeer*>(control.Peer())->Window();
  return static_cast<Win32ControlPeer*>(control.Peer())->Window();
}

void Win32AnswerScreenSave(const TForm& form) {
  SetPropW(Win32WindowOf(form), kAnswersScreenSave, reinterpret_cast<HANDLE>(1));
}

HWND Win32RadioButtonOf(const TRadioGroup& group, int index) {
  return static_cast<Win32RadioGroupPeer*>(group.Peer())->Button(index);
}

std::unique_ptr<TFormPeer> CreateFormPeer(TForm& form) {
  RegisterFormClass();
  return std::make_unique<Win32FormPeer>(form);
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

const std::string& ApplicationTitle() { return applicationTitle; }
void SetApplicationTitle(const std::string& title) { applicationTitle = title; }

void SetBusyCursor(bool value) {
  busy = value;
  SetCursor(LoadCursorW(nullptr, value ? IDC_WAIT : IDC_ARROW));
}

void ShowInformationBox(TForm* owner, const std::string& text) {
  MessageBoxW(owner != nullptr ? Win32WindowOf(*owner) : nullptr, LabelText(text).c_str(),
              Widen(applicationTitle).c_str(), MB_OK | MB_ICONINFORMATION);
}

void ShowErrorBox(TForm* owner, const std::string& message) {
  MessageBoxW(owner != nullptr ? Win32WindowOf(*owner) : nullptr, Widen(message).c_str(),
              Widen(applicationTitle).c_str(), MB_OK | MB_ICONERROR);
}
