/*
 * Takes an exclusive flock on a file in a folder that first passes an ownership and mode check.
 * Take works from the outside in: folder, then the file opened through the folder's descriptor,
 * then the lock. fd_ is set after all of these succeed, so a failed Take leaves nothing held.
 */
#include "platform/SaverInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

namespace {

// The folder's descriptor when it is the user's own and no one else may write in it.
int OpenPrivateFolder(const std::string& folder, bool& notPrivate) {
  notPrivate = false;
  const int fd = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  // Mode 0755 passes, while 0775 fails on the group write bit.
  if (::fstat(fd, &info) != 0 || info.st_uid != ::geteuid() || (info.st_mode & (S_IWGRP | S_IWOTH)) != 0) {
    notPrivate = true;
    ::close(fd);
    return -1;
  }
  return fd;
}

}  // namespace

SaverInstanceLock::~SaverInstanceLock() { Release(); }

SaverInstanceLock::Result SaverInstanceLock::Take(const std::string& folder, const std::string& name) {
  // A repeated Take gives up the lock already held, even when the new attempt then fails.
  Release();
  if (folder.empty() || name.empty()) return Result::Unavailable;
  bool notPrivate = false;
  const int folderFd = OpenPrivateFolder(folder, notPrivate);
  if (folderFd < 0) return notPrivate ? Result::FolderNotPrivate : Result::Unavailable;
  // Opened through the folder just checked, so the folder cannot be swapped in between.
  const int fd = ::openat(folderFd, name.c_str(),
                          O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK | O_NOCTTY, 0600);
  ::close(folderFd);
  if (fd < 0) return Result::Unavailable;
  struct stat info {};
  if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != ::geteuid()) {
    ::close(fd);
    return Result::Unavailable;
  }
  int status;
  do {
    status = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (status != 0 && errno == EINTR);
  if (status != 0) {
    // errno is read before close, which may overwrite it.
    const bool held = errno == EWOULDBLOCK;
    ::close(fd);
    return held ? Result::HeldElsewhere : Result::Unavailable;
  }
  fd_ = fd;
  return Result::Taken;
}

void SaverInstanceLock::Release() {
  if (fd_ >= 0) ::close(fd_);  // closing the only descriptor drops the flock
  fd_ = -1;
}

std::string SaverLockName(const std::string& displayKey, const std::string& holder) {
  if (displayKey.empty()) return {};
  std::string name = displayKey;
  // A slash would make openat look for a subfolder: key "a/b" with holder "saver" gives
  // "varnok-puzzle-saver-a_b.lock".
  for (char& c : name)
    if (c == '/') c = '_';
  return "varnok-puzzle-" + holder + "-" + name + ".lock";
}
