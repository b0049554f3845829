#include "platform/win32/SaverInstanceMutex.h"

#include <windows.h>

namespace {

// Local\ is the namespace of the user's logon session: another user's session, switched
// to on the same machine, has a saver of its own.
constexpr wchar_t kMutexName[] = L"Local\\Varnok Puzzle screen saver";

}  // namespace

SaverInstanceMutex::~SaverInstanceMutex() { Release(); }

SaverInstanceMutex::Result SaverInstanceMutex::Take() {
  Release();
  // Whoever made the mutex first holds the lock; the mutex is never waited on, so its
  // owner thread does not matter, only that a handle to it is open.
  HANDLE mutex = CreateMutexW(nullptr, FALSE, kMutexName);
  const DWORD error = GetLastError();
  if (mutex == nullptr) {
    // A mutex of that name made by a program with other rights (an elevated copy) is
    // still a saver that runs.
    return error == ERROR_ACCESS_DENIED ? Result::HeldElsewhere : Result::Unavailable;
  }
  if (error == ERROR_ALREADY_EXISTS) {
    CloseHandle(mutex);
    return Result::HeldElsewhere;
  }
  handle_ = mutex;
  return Result::Taken;
}

void SaverInstanceMutex::Release() {
  if (handle_ != nullptr) CloseHandle(static_cast<HANDLE>(handle_));
  handle_ = nullptr;
}
