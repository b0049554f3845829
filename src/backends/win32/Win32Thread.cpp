// TThread's calls into the GUI thread on Win32: a message posted to a message-only window
// made on the GUI thread. Every message loop of that thread dispatches it, the modal
// loops of the dialogs and of MessageBoxW included, so a worker's call is served while a
// dialog is open.

#include "forms/TThread.h"
#include "forms/TThreadCalls.h"

// After our headers: <windows.h> defines names our headers use.
#include <windows.h>

namespace {

constexpr UINT kCallMessage = WM_APP + 1;  // lParam: a ThreadCall, the posted copy
constexpr UINT kReapMessage = WM_APP + 2;

DWORD guiThread = 0;
HWND receiverWindow = nullptr;

LRESULT CALLBACK ReceiverProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  if (message == kCallMessage) {
    auto* posted = reinterpret_cast<ThreadCall*>(lParam);
    const ThreadCall call = *posted;
    delete posted;
    call.Run();
    return 0;
  }
  if (message == kReapMessage) {
    TThread::ReapFinishedThreads();
    return 0;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}

}  // namespace

// The receiver is the message-only window; this class only names its handle.
class TCallReceiver {};

namespace thread_calls {

// The window is made on the first start of a thread.
TCallReceiver* Receiver() {
  if (receiverWindow == nullptr) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = ReceiverProc;
    windowClass.hInstance = GetModuleHandleW(nullptr);
    windowClass.lpszClassName = L"VarnokThreadCalls";
    RegisterClassExW(&windowClass);
    receiverWindow = CreateWindowExW(0, windowClass.lpszClassName, L"", 0, 0, 0, 0, 0,
                                     HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
    guiThread = GetCurrentThreadId();
  }
  return reinterpret_cast<TCallReceiver*>(receiverWindow);
}

bool OnGuiThread() { return guiThread == 0 || GetCurrentThreadId() == guiThread; }

// A post that fails (no receiver any more) runs nothing and releases the worker.
void Post(TCallReceiver* receiver, const ThreadCall& call) {
  auto* posted = new ThreadCall(call);
  if (PostMessageW(reinterpret_cast<HWND>(receiver), kCallMessage, 0,
                   reinterpret_cast<LPARAM>(posted)) == 0) {
    delete posted;
    call.Drop();
  }
}

void PostReap(TCallReceiver* receiver) {
  PostMessageW(reinterpret_cast<HWND>(receiver), kReapMessage, 0, 0);
}

void ServePosted() {
  MSG message;
  while (receiverWindow != nullptr && PeekMessageW(&message, receiverWindow, 0, 0, PM_REMOVE) != 0)
    DispatchMessageW(&message);
}

}  // namespace thread_calls
