// The Windows screen saver's main block: the system starts the .scr with /s, /c, /p or
// /a; the command line is read into a run mode before any window exists, and exactly
// that mode runs on the Win32 back end of the forms.

#include <optional>
#include <string>
#include <vector>

#include "forms/Dialogs.h"
#include "forms/Screen.h"
#include "forms/TThread.h"
#include "win32/Win32Forms.h"
#include "platform/SystemServices.h"
#include "platform/win32/SaverInstanceMutex.h"
#include "savConf.h"
#include "cmdline/savInit.h"
#include "savRun.h"
#include "win32/VirtualScreenCover.h"

// After our headers: <windows.h> defines names our headers use.
#include <windows.h>

namespace {

constexpr char kStorePlace[] = "HKEY_CURRENT_USER\\Software\\Varnok Puzzle";

int RunConfiguration() {
  SetApplicationTitle("Varnok Puzzle");
  TfrmConfig frmConfig;
  frmConfig.ShowModal();
  return 0;
}

// Dispatches the thread's messages until `done` holds. Peeks, and sleeps in slices
// between messages, as the modal loops do: under Wine a loop asleep in GetMessageW was
// seen to miss what it waited for.
void RunMessagesUntil(const bool& done) {
  while (!done) {
    MSG message;
    if (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE) == 0) {
      MsgWaitForMultipleObjectsEx(0, nullptr, 50, QS_ALLINPUT, MWMO_INPUTAVAILABLE);
      continue;
    }
    if (message.message == WM_QUIT) break;
    TranslateMessage(&message);
    DispatchMessageW(&message);
  }
}

// The full-screen saver: the window on the primary monitor, black over every monitor,
// until the window closes.
int RunSaver() {
  SetApplicationTitle("Varnok Puzzle");
  // The system's timers and sleeps to the millisecond while the saver runs: at the
  // default tick of about 15.6 ms a 40 ms step between two moves takes some 47 ms.
  timeBeginPeriod(1);
  {
    TfrmFullScreen form;
    bool closed = false;
    form.OnClose = [&closed] { closed = true; };
    form.FormCreate(Screen().Primary);
    CreateScoreDialogs(&form);
    Win32AnswerScreenSave(form);
    const TVirtualScreenCover cover(form);
    form.Show();
    RunMessagesUntil(closed);
    // The saver thread may still sleep or wait for a step: serve it until it has ended.
    TThread::TerminateAndWaitAll();
    DestroyScoreDialogs();
  }
  timeEndPeriod(1);
  // Back to the window that was in front when the saver started.
  if (CallerWindow != 0) System().SetForegroundWindow(CallerWindow);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  ParseCommandLine(std::vector<std::string>(argv + 1, argv + argc));
  if (const std::optional<int> code = RunWithoutWindow(kStorePlace)) return *code;

  switch (RunMode) {
    case rmDefault:
    case rmConfigure:
      return RunConfiguration();
    case rmIdle:
    case rmIdleAutostart:
      return 2;  // Windows starts screen savers itself: no starter of our own there
    default: {
      // One saver a session: a second /s ends at once, with no window. The lock is
      // held until the program ends.
      SaverInstanceMutex lock;
      if (lock.Take() == SaverInstanceMutex::Result::HeldElsewhere) return 0;
      return RunSaver();
    }
  }
}
