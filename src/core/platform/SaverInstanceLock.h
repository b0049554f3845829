#pragma once
// One full-screen saver at a time per user and display. A compositor or idle daemon
// that starts the saver again while one runs (its idle timer was reset by a move the
// saver forgave) must not stack a second copy over the first. The lock is an flock on a
// file in the user's runtime folder, named after the display: the kernel drops it when
// the holder ends, however it ends, so a crashed saver never keeps the next one out.
// Only a folder of the user's own, that no one else may write, holds the lock: in any
// other, another user could plant and hold the file and keep the saver from starting.

#include <string>

class SaverInstanceLock {
 public:
  enum class Result {
    Taken,            // this process now holds the lock until it ends
    HeldElsewhere,    // another process holds it: a saver already runs on this display
    Unavailable,      // no runtime folder or the file cannot be used: run without a lock
    FolderNotPrivate, // the folder is another user's or others may write it: no lock
  };

  SaverInstanceLock() = default;
  SaverInstanceLock(const SaverInstanceLock&) = delete;
  SaverInstanceLock& operator=(const SaverInstanceLock&) = delete;
  ~SaverInstanceLock();

  // Tries once, without waiting, to take the lock file `name` in `folder` (made if
  // missing). A file there that is not a regular file of the user's own is not used.
  Result Take(const std::string& folder, const std::string& name);
  void Release();

 private:
  int fd_ = -1;
};

// The lock file's name for a display key (X11DisplayKey, WaylandDisplayKey) and what holds
// it ("saver", or "idle" for the idle starter): "" when the display is unknown. The key
// is kept readable; '/' becomes '_'.
std::string SaverLockName(const std::string& displayKey, const std::string& holder = "saver");
