// The Win32 back end's application title, cursors and message boxes.

#include <string>

#include "forms/Backend.h"
#include "forms/Forms.h"
#include "win32/Win32Forms.h"
#include "win32/Win32Text.h"

// After our headers: <windows.h> defines names our headers use.
#include <windows.h>

namespace {

std::string applicationTitle;
bool busy = false;

}  // namespace

// --- Between the back end's own files --------------------------------------------------

void RefreshCursor() {
  POINT at{};
  if (GetCursorPos(&at) == 0) return;
  HWND under = WindowFromPoint(at);
  if (under == nullptr || GetWindowThreadProcessId(under, nullptr) != GetCurrentThreadId()) return;
  SendMessageW(under, WM_SETCURSOR, reinterpret_cast<WPARAM>(under),
               MAKELPARAM(HTCLIENT, WM_MOUSEMOVE));
}

bool Win32Busy() { return busy; }

// --- The back end's entry points -------------------------------------------------------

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
