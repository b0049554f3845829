#pragma once
// One full-screen saver at a time per user and display. A compositor or idle daemon
// that starts the saver again while one runs (its idle timer was reset by a move the
// saver forgave) must not stack a second copy over the first. The lock is an flock on a
// file in the user's runtime folder, named after the display: the kernel drops it when
// the holder ends, however it ends, so a crashed saver never keeps the next one out.

#include <string>

class SaverInstanceLock {
 public:
  enum class Result {
    Taken,          // this process now holds the lock until it ends
    HeldElsewhere,  // another process holds it: a saver already runs on this display
    Unavailable,    // no runtime folder or the file cannot be opened: run without a lock
  };

  SaverInstanceLock() = default;
  SaverInstanceLock(const SaverInstanceLock&) = delete;
  SaverInstanceLock& operator=(const SaverInstanceLock&) = delete;
  ~SaverInstanceLock();

  // Tries once, without waiting, to take the lock file at `path` (made if missing).
  Result Take(const std::string& path);
  void Release();

 private:
  int fd_ = -1;
};

// The lock file for a display in a runtime folder: "" when the folder or the display is
// unknown. The display name is kept readable; '/' (Wayland sockets may be given as
// paths) becomes '_'.
std::string SaverLockPath(const std::string& runtimeDir, const std::string& display);
