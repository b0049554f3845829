// The Win32 back end of the forms framework under Wine: the user's input through the
// system's controls reaches the framework's objects, Czech text crosses the wide
// boundary intact, a worker's Synchronize is served inside a modal loop, and the
// program's resources come out as the files they were made from.

#include <gtest/gtest.h>

#include <chrono>
#include <cstring>
#include <string>

#include "forms/Forms.h"
#include "forms/Resources.h"
#include "forms/TThread.h"
#include "win32/Win32Forms.h"
#include "win32/Win32Text.h"

#include <windows.h>

#include <commctrl.h>  // after <windows.h>, whose types it uses

namespace {

std::string WindowText(HWND window) {
  wchar_t buffer[256] = {};
  GetWindowTextW(window, buffer, 256);
  return Narrow(buffer);
}

TEST(Win32Forms, CzechTextCrossesTheWideBoundary) {
  const std::string czech = "Nastavení pro Varnok Puzzle: Počet řádků, Čeština";
  EXPECT_EQ(Narrow(Widen(czech)), czech);
  EXPECT_EQ(Widen("Čeština"), std::wstring(L"\u010Ce\u0161tina"));

  TForm form;
  form.SetCaption(czech);
  auto* label = new TLabel(form);
  label->SetCaption("Rychlost auto-skládání");
  EXPECT_EQ(WindowText(Win32WindowOf(form)), czech);
  EXPECT_EQ(WindowText(Win32WindowOf(*label)), "Rychlost auto-skládání");
}

TEST(Win32Forms, AutoSizedLabelsFollowTheirTextInTheDesignedFont) {
  TForm form;
  form.SetFont(TFont{"MS Sans Serif", 12, fwNormal, clBlack});
  auto* label = new TLabel(form);
  label->SetBounds(16, 16, 10, 15);
  label->SetAutoSize(true);
  label->SetCaption("Fast");
  const int shortWidth = label->Width();
  label->SetCaption("Rychle");
  EXPECT_GT(shortWidth, 10);
  EXPECT_GT(label->Width(), shortWidth);
  RECT r{};
  GetWindowRect(Win32WindowOf(*label), &r);
  EXPECT_EQ(r.right - r.left, label->Width());
  // The weight reaches the font: the bold face is no narrower than the normal one.
  const int normalWidth = label->TextWidth("Rychlost auto-skládání");
  TFont bold = label->Font();
  bold.Weight = fwBold;
  label->SetFont(bold);
  EXPECT_GE(label->TextWidth("Rychlost auto-skládání"), normalWidth);
}

TEST(Win32Forms, InputThroughTheSystemControlsReachesTheControls) {
  TForm form;
  auto* button = new TButton(form);
  button->SetBounds(0, 0, 75, 25);
  int clicks = 0;
  button->OnClick = [&clicks] { ++clicks; };
  auto* box = new TCheckBox(form);
  box->SetBounds(0, 30, 89, 17);
  auto* group = new TRadioGroup(form);
  group->SetItems({"English", "Čeština"});
  group->SetColumns(2);
  group->SetBounds(0, 50, 273, 49);
  group->SetItemIndex(0);
  int groupClicks = 0;
  group->OnClick = [&groupClicks] { ++groupClicks; };
  auto* bar = new TTrackBar(form);
  bar->SetBounds(0, 100, 177, 33);
  bar->SetRange(0, 5);
  int barChanges = 0;
  bar->OnChange = [&barChanges] { ++barChanges; };
  auto* edit = new TEdit(form);
  edit->SetBounds(0, 140, 100, 21);
  edit->SetMaxLength(5);
  form.SetBounds(0, 0, 300, 200);
  form.Show();  // a click reaches only a button on the screen, of some size

  SendMessageW(Win32WindowOf(*button), BM_CLICK, 0, 0);
  EXPECT_EQ(clicks, 1);
  SendMessageW(Win32WindowOf(*box), BM_CLICK, 0, 0);
  EXPECT_TRUE(box->Checked());
  SendMessageW(Win32RadioButtonOf(*group, 1), BM_CLICK, 0, 0);
  EXPECT_EQ(group->ItemIndex(), 1);
  EXPECT_EQ(groupClicks, 1);
  EXPECT_EQ(WindowText(Win32RadioButtonOf(*group, 1)), "Čeština");

  // The program's own moves are shown, and reported once, by the framework.
  bar->SetPosition(3);
  EXPECT_EQ(SendMessageW(Win32WindowOf(*bar), TBM_GETPOS, 0, 0), 3);
  EXPECT_EQ(barChanges, 1);
  // The user's move: the bar tells its parent.
  HWND barWindow = Win32WindowOf(*bar);
  SendMessageW(barWindow, TBM_SETPOS, TRUE, 5);
  SendMessageW(Win32WindowOf(form), WM_HSCROLL, MAKEWPARAM(TB_ENDTRACK, 0),
               reinterpret_cast<LPARAM>(barWindow));
  EXPECT_EQ(bar->Position(), 5);
  EXPECT_EQ(barChanges, 2);

  SetWindowTextW(Win32WindowOf(*edit), L"Jiří");
  EXPECT_EQ(edit->Text(), "Jiří");
  edit->SetText("abcdefgh");
  EXPECT_EQ(WindowText(Win32WindowOf(*edit)), "abcde");
}

TEST(Win32Forms, EscPressesTheCancelButtonAndTheCloseBoxAsksTheForm) {
  TForm form;
  auto* ok = new TButton(form);
  ok->SetDefault(true);
  ok->ModalResult = mrOk;
  auto* cancel = new TButton(form);
  cancel->SetCancel(true);
  cancel->ModalResult = mrCancel;
  int closes = 0;
  form.OnClose = [&closes] { ++closes; };
  form.OnShow = [&form] { PostMessageW(Win32WindowOf(form), WM_CLOSE, 0, 0); };
  EXPECT_EQ(form.ShowModal(), mrCancel);
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(IsWindowVisible(Win32WindowOf(form)));

  // Enter, through the dialog keys of the modal loop, presses the default button.
  form.OnShow = [&form] { PostMessageW(Win32WindowOf(form), WM_KEYDOWN, VK_RETURN, 0); };
  EXPECT_EQ(form.ShowModal(), mrOk);
}

// The full-screen window's rules at the system's door: the system's close (WM_CLOSE,
// Alt+F4) asks the form, the program's own Close too; the screen-saver command is
// answered with 1 only by a form that asks for that, and only for its exact value.
// (Wine's own handling of SC_SCREENSAVE + 1 opens its About box, so + 2 stands for a
// value that differs in the low bits.)
TEST(Win32Forms, AFramelessFormClosesAsItSaysAndAnswersTheScreenSaveCommand) {
  TForm form;
  form.SetBorderStyle(TBorderStyle::bsNone);
  form.SetSystemMenu(false);
  bool mayClose = false;
  int closes = 0;
  form.OnCloseQuery = [&mayClose] { return mayClose; };
  form.OnClose = [&closes] { ++closes; };
  form.Show();
  const HWND window = Win32WindowOf(form);
  SendMessageW(window, WM_CLOSE, 0, 0);
  form.Close();
  EXPECT_EQ(closes, 0);
  EXPECT_TRUE(IsWindowVisible(window));

  const auto screenSave = [window](WPARAM command) {
    return SendMessageW(window, WM_SYSCOMMAND, command, 0);
  };
  Win32AnswerScreenSave(form);
  EXPECT_EQ(screenSave(SC_SCREENSAVE), 1);
  EXPECT_EQ(screenSave(SC_SCREENSAVE + 2), 0);  // the system's own handling

  mayClose = true;
  form.Close();
  EXPECT_EQ(closes, 1);
  EXPECT_FALSE(IsWindowVisible(window));
}

// A worker that hands the GUI thread many calls in a row, as the saver's thread does
// every step, and whose last call ends the modal showing of a form.
class CallingThread final : public TThread {
 public:
  static constexpr int kCalls = 300;
  explicit CallingThread(TForm& form) : form_(form) { Start(); }
  ~CallingThread() override {
    Terminate();
    WaitFor();
  }
  int calls = 0;         // GUI thread
  bool allOnGui = true;  // GUI thread

 protected:
  void Execute() override {
    Sleep(100);
    for (int i = 0; i < kCalls && !Terminated(); ++i) {
      Synchronize([this] {
        ++calls;
        allOnGui = allOnGui && GetCurrentThreadId() == guiThread;
      });
    }
    Synchronize([this] { form_.SetModalResult(mrOk); });
  }

 private:
  TForm& form_;
  const DWORD guiThread = GetCurrentThreadId();  // made on the GUI thread
};

TEST(Win32Forms, SynchronizeIsServedInsideAModalLoop) {
  TForm form;
  CallingThread worker(form);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_EQ(form.ShowModal(), mrOk);
  EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(20));
  EXPECT_EQ(worker.calls, CallingThread::kCalls);
  EXPECT_TRUE(worker.allOnGui);
}

TEST(Win32Forms, ResourcesComeOutAsTheirFiles) {
  const auto wave = ResourceBytes("sounds", "POSUN");
  ASSERT_GT(wave.size(), 44u);
  EXPECT_EQ(std::memcmp(wave.data(), "RIFF", 4), 0);
  EXPECT_EQ(std::memcmp(wave.data() + 8, "WAVE", 4), 0);

  for (const char* name : {"A00", "C5_25"}) {
    const auto bitmap = ResourceBytes("pictures", name);
    ASSERT_GT(bitmap.size(), 54u) << name;
    BITMAPFILEHEADER header;
    std::memcpy(&header, bitmap.data(), sizeof header);
    EXPECT_EQ(header.bfType, 0x4D42) << name;
    EXPECT_EQ(header.bfSize, bitmap.size()) << name;
    // The pixels start where the header says: the file loads as a bitmap again.
    HBITMAP loaded = static_cast<HBITMAP>(LoadImageW(GetModuleHandleW(nullptr), Widen(name).c_str(),
                                                     IMAGE_BITMAP, 0, 0, LR_CREATEDIBSECTION));
    ASSERT_NE(loaded, nullptr);
    DIBSECTION section{};
    GetObjectW(loaded, sizeof section, &section);
    EXPECT_EQ(std::memcmp(bitmap.data() + header.bfOffBits, section.dsBm.bmBits,
                          section.dsBmih.biSizeImage != 0 ? section.dsBmih.biSizeImage : 64),
              0)
        << name;
    DeleteObject(loaded);
  }
  EXPECT_TRUE(ResourceBytes("pictures", "Z9_99").empty());
  EXPECT_TRUE(ResourceBytes("nowhere", "A00").empty());
}

}  // namespace
