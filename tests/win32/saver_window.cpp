// Holds still and repaints another program's window, for drawing tests that compare what
// a window drew step by step with its full paint of the same state.
//   saver_window freeze  TITLE  suspends every thread of the window's process but the
//                               window's own: the window still paints, nothing paces it
//   saver_window thaw    TITLE  resumes them
//   saver_window repaint TITLE  invalidates the whole window and its children, and
//                               returns once the window's thread has painted them all
// Exits 0 on success, 1 with a message when the window or a call fails.

#include <windows.h>

#include <shellapi.h>  // CommandLineToArgvW
#include <tlhelp32.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

int Fail(const char* what) {
  std::fprintf(stderr, "saver_window: %s (error %lu)\n", what, GetLastError());
  return 1;
}

// The threads of `process` other than `keep`.
std::vector<DWORD> OtherThreads(DWORD process, DWORD keep) {
  std::vector<DWORD> threads;
  HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPTHREAD, 0);
  if (snapshot == INVALID_HANDLE_VALUE) return threads;
  THREADENTRY32 entry{};
  entry.dwSize = sizeof entry;
  for (BOOL more = Thread32First(snapshot, &entry); more; more = Thread32Next(snapshot, &entry))
    if (entry.th32OwnerProcessID == process && entry.th32ThreadID != keep)
      threads.push_back(entry.th32ThreadID);
  CloseHandle(snapshot);
  return threads;
}

// Suspends or resumes the threads; the number handled, or -1 when one fails.
int SuspendOthers(HWND window, bool suspend) {
  DWORD process = 0;
  const DWORD own = GetWindowThreadProcessId(window, &process);
  int handled = 0;
  for (DWORD id : OtherThreads(process, own)) {
    HANDLE thread = OpenThread(THREAD_SUSPEND_RESUME, FALSE, id);
    if (thread == nullptr) continue;  // ended meanwhile
    const DWORD count = suspend ? SuspendThread(thread) : ResumeThread(thread);
    CloseHandle(thread);
    if (count == static_cast<DWORD>(-1)) return -1;
    ++handled;
  }
  return handled;
}

BOOL CALLBACK CollectChild(HWND child, LPARAM windows) {
  reinterpret_cast<std::vector<HWND>*>(windows)->push_back(child);
  return TRUE;
}

bool AnyUpdatePending(HWND window) {
  std::vector<HWND> windows{window};
  EnumChildWindows(window, CollectChild, reinterpret_cast<LPARAM>(&windows));
  for (HWND each : windows)
    if (GetUpdateRect(each, nullptr, FALSE)) return true;
  return false;
}

int Repaint(HWND window) {
  if (!RedrawWindow(window, nullptr, nullptr,
                    RDW_INVALIDATE | RDW_ERASE | RDW_FRAME | RDW_ALLCHILDREN))
    return Fail("RedrawWindow failed");
  // BeginPaint empties a window's update region; the sent message is served once the
  // window's thread is back in its message loop, its paint done.
  for (int i = 0; i < 500 && AnyUpdatePending(window); ++i) Sleep(10);
  if (AnyUpdatePending(window)) return Fail("the window did not paint within 5 s");
  DWORD_PTR result = 0;
  if (!SendMessageTimeoutW(window, WM_NULL, 0, 0, SMTO_BLOCK, 5000, &result))
    return Fail("the window's thread did not answer within 5 s");
  return 0;
}

}  // namespace

int main() {
  int argc = 0;
  wchar_t** argv = CommandLineToArgvW(GetCommandLineW(), &argc);
  if (argv == nullptr || argc != 3) {
    std::fprintf(stderr, "usage: saver_window freeze|thaw|repaint TITLE\n");
    return 2;
  }
  const std::wstring command = argv[1];
  HWND window = FindWindowW(nullptr, argv[2]);
  if (window == nullptr) return Fail("no such window");
  if (command == L"repaint") return Repaint(window);
  if (command == L"freeze" || command == L"thaw") {
    const int handled = SuspendOthers(window, command == L"freeze");
    if (handled < 0) return Fail("a thread could not be suspended or resumed");
    if (handled == 0) return Fail("the window's process has no other thread");
    std::printf("%d\n", handled);
    return 0;
  }
  std::fprintf(stderr, "saver_window: unknown command\n");
  return 2;
}
