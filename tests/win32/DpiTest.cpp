// The Win32 back end at a DPI above 96: the forms' logical pixels laid out in device
// pixels at the scale of the window's monitor. A form that is told its monitor's scale
// changed (WM_DPICHANGED) takes the system's rectangle and lays out, fonts and all,
// anew; the settings dialog at the system's scale keeps its proportions and shows every
// text whole (dpi_scales.sh runs that at 96, 144 and 192 dpi).

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "forms/Forms.h"
#include "savConf.h"
#include "win32/Win32Dpi.h"
#include "win32/Win32Forms.h"

#include <windows.h>

namespace {

// A child window's rectangle in its parent's client pixels.
RECT PlaceOf(HWND window) {
  RECT r{};
  GetWindowRect(window, &r);
  MapWindowPoints(nullptr, GetParent(window), reinterpret_cast<POINT*>(&r), 2);
  return r;
}

int FontHeightOf(HWND window) {
  LOGFONTW font{};
  GetObjectW(reinterpret_cast<HFONT>(SendMessageW(window, WM_GETFONT, 0, 0)), sizeof font, &font);
  return font.lfHeight;
}

std::wstring TextOf(HWND window) {
  wchar_t text[256] = {};
  GetWindowTextW(window, text, 256);
  return text;
}

void ExpectPlace(HWND window, const TRect& expected) {
  const RECT r = PlaceOf(window);
  EXPECT_EQ(r.left, expected.Left);
  EXPECT_EQ(r.top, expected.Top);
  EXPECT_EQ(r.right - r.left, expected.Width);
  EXPECT_EQ(r.bottom - r.top, expected.Height);
}

TEST(Win32Dpi, AFormMovedToAMonitorOfAnotherScaleLaysOutAnew) {
  TForm form;
  form.SetFont(DialogFont(13));
  auto* button = new TButton(form);
  button->SetCaption("Cancel");
  button->SetBounds(195, 344, 75, 25);
  auto* clock = new TStaticText(form);
  clock->SetFont(TFont{"MS Sans Serif", 27, fwNormal, clBlack});
  clock->SetCaption("00:00:00");
  auto* group = new TRadioGroup(form);
  group->SetItems({"4", "5"});
  group->SetColumns(2);
  group->SetBounds(16, 120, 273, 49);
  int downX = -1;
  int downY = -1;
  form.OnMouseDown = [&](TMouseButton, TShiftState, int x, int y) {
    downX = x;
    downY = y;
  };
  form.SetBounds(0, 0, 307, 384);
  const HWND window = Win32WindowOf(form);
  const Win32Scale before(Win32DpiOf(form));
  const int clockWidth = clock->Width();
  const int textWidth = button->TextWidth("Cancel");

  // Twice the scale, and the system's rectangle for it: the client area twice as large.
  const Win32Scale after(2 * before.Dpi());
  const LONG style = GetWindowLongW(window, GWL_STYLE);
  const LONG exStyle = GetWindowLongW(window, GWL_EXSTYLE);
  RECT suggested{40, 30, 40 + after.ToDevice(307), 30 + after.ToDevice(384)};
  Win32AdjustWindowRect(suggested, style, exStyle, after.Dpi());
  SendMessageW(window, WM_DPICHANGED, MAKEWPARAM(after.Dpi(), after.Dpi()),
               reinterpret_cast<LPARAM>(&suggested));

  EXPECT_EQ(Win32DpiOf(form), after.Dpi());
  RECT frame{};
  GetWindowRect(window, &frame);
  EXPECT_EQ(frame.left, suggested.left);
  EXPECT_EQ(frame.top, suggested.top);
  EXPECT_EQ(frame.right, suggested.right);
  EXPECT_EQ(frame.bottom, suggested.bottom);
  ExpectPlace(Win32WindowOf(*button), after.ToDevice({195, 344, 75, 25}));
  EXPECT_EQ(FontHeightOf(Win32WindowOf(*button)), after.FontToDevice(13));
  // A static text's height is the character height.
  EXPECT_EQ(FontHeightOf(Win32WindowOf(*clock)), -after.FontToDevice(27));
  // The radio buttons follow, in the new font.
  for (int i = 0; i < 2; ++i) {
    const TRect place = group->ButtonRect(i, 13);
    ExpectPlace(Win32RadioButtonOf(*group, i),
                after.ToDevice({16 + place.Left, 120 + place.Top, place.Width - 8, place.Height - 2}));
    EXPECT_EQ(FontHeightOf(Win32RadioButtonOf(*group, i)), after.FontToDevice(13));
  }
  // Above the back end the pixels are logical still: text widths, the auto-sized text's
  // width, the mouse. A font's glyphs at another size are hinted to other widths: a few
  // per cent either way, not twice as wide.
  EXPECT_NEAR(button->TextWidth("Cancel"), textWidth, textWidth / 10 + 1);
  clock->SetCaption("00:00:01");
  EXPECT_NEAR(clock->Width(), clockWidth, clockWidth / 10 + 1);
  SendMessageW(window, WM_LBUTTONDOWN, MK_LBUTTON,
               MAKELPARAM(after.ToDevice(100) + 1, after.ToDevice(50) + 1));
  EXPECT_EQ(downX, 100);
  EXPECT_EQ(downY, 50);
}

// Every text of the dialog's statics and buttons fits its window in the window's font;
// a check box or radio button leaves room for its mark.
void ExpectNoTextClipped(HWND dialog, const Win32Scale& scale) {
  std::vector<HWND> children;
  EnumChildWindows(
      dialog,
      [](HWND child, LPARAM list) {
        reinterpret_cast<std::vector<HWND>*>(list)->push_back(child);
        return TRUE;
      },
      reinterpret_cast<LPARAM>(&children));
  int checked = 0;
  for (HWND child : children) {
    wchar_t className[32] = {};
    GetClassNameW(child, className, 32);
    const std::wstring kind = className;
    const std::wstring text = TextOf(child);
    const bool visible = (GetWindowLongW(child, GWL_STYLE) & WS_VISIBLE) != 0;
    if (!visible || text.empty() || (kind != L"Static" && kind != L"Button")) continue;
    HDC dc = GetDC(child);
    HGDIOBJ previous =
        SelectObject(dc, reinterpret_cast<HFONT>(SendMessageW(child, WM_GETFONT, 0, 0)));
    RECT extent{};
    DrawTextW(dc, text.c_str(), -1, &extent, DT_CALCRECT | DT_NOPREFIX);
    SelectObject(dc, previous);
    ReleaseDC(child, dc);
    RECT client{};
    GetClientRect(child, &client);
    const LONG type = GetWindowLongW(child, GWL_STYLE) & BS_TYPEMASK;
    const bool marked = kind == L"Button" && (type == BS_AUTORADIOBUTTON || type == BS_AUTOCHECKBOX);
    const int mark = marked ? scale.ToDevice(17) : 0;  // the mark and the gap after it
    const std::string name(text.begin(), text.end());
    EXPECT_LE(extent.right + mark, client.right) << "cut off: " << name;
    EXPECT_LE(extent.bottom, client.bottom) << "cut off: " << name;
    ++checked;
  }
  EXPECT_GE(checked, 12);
}

// The radio buttons of a group in one row, side by side.
void ExpectSideBySide(const TRadioGroup& group) {
  const RECT first = PlaceOf(Win32RadioButtonOf(group, 0));
  const RECT second = PlaceOf(Win32RadioButtonOf(group, 1));
  EXPECT_EQ(first.top, second.top);
  EXPECT_LE(first.right, second.left);
}

// Run at the system's DPI; VARNOK_EXPECT_DPI, where set, says which that is.
TEST(Win32Dpi, TheSettingsDialogAtTheSystemScale) {
  TfrmConfig dialog;
  const HWND window = Win32WindowOf(dialog);
  const Win32Scale scale(Win32DpiOf(dialog));
  EXPECT_EQ(scale.Dpi(), Win32SystemDpi());
  if (const char* expected = std::getenv("VARNOK_EXPECT_DPI")) {
    EXPECT_EQ(scale.Dpi(), static_cast<unsigned>(std::atoi(expected)));
  }
  RECT client{};
  GetClientRect(window, &client);
  EXPECT_EQ(client.right, scale.ToDevice(307));
  EXPECT_EQ(client.bottom, scale.ToDevice(384));
  ExpectNoTextClipped(window, scale);
  ExpectSideBySide(*dialog.RadioGroup1);
  ExpectSideBySide(*dialog.RadioGroup2);
  // The Czech texts, longer, too.
  dialog.RadioGroup2->SetItemIndex(1);
  ASSERT_EQ(TextOf(Win32RadioButtonOf(*dialog.RadioGroup2, 1)), L"\u010Ce\u0161tina");
  ASSERT_NE(TextOf(window), L"Settings for Varnok Puzzle");
  ExpectNoTextClipped(window, scale);
}

}  // namespace
