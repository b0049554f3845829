#pragma once
// One full-screen saver at a time per user session on Windows, as SaverInstanceLock is on
// Linux. Windows starts the saver again when a move it forgave resets the idle timer, and
// a user may start one by hand while another runs: the second copy must end at once
// instead of stacking a second full-screen window over the first. The lock is a named
// mutex in the session's Local\ namespace: the system closes its handle when the holder
// ends, however it ends, so a killed saver never keeps the next one out.

class SaverInstanceMutex {
 public:
  enum class Result {
    Taken,          // this process holds the lock until it ends
    HeldElsewhere,  // another process of this session holds it: a saver already runs
    Unavailable,    // the system made no mutex: run without a lock
  };

  SaverInstanceMutex() = default;
  SaverInstanceMutex(const SaverInstanceMutex&) = delete;
  SaverInstanceMutex& operator=(const SaverInstanceMutex&) = delete;
  ~SaverInstanceMutex();

  // Tries once, without waiting, to take the saver's lock in this session.
  Result Take();
  void Release();

 private:
  void* handle_ = nullptr;  // the mutex's HANDLE while held
};
