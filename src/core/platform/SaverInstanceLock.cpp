#include "platform/SaverInstanceLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>

SaverInstanceLock::~SaverInstanceLock() { Release(); }

SaverInstanceLock::Result SaverInstanceLock::Take(const std::string& path) {
  Release();
  if (path.empty()) return Result::Unavailable;
  const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return Result::Unavailable;
  int status;
  do {
    status = ::flock(fd, LOCK_EX | LOCK_NB);
  } while (status != 0 && errno == EINTR);
  if (status != 0) {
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

std::string SaverLockPath(const std::string& runtimeDir, const std::string& display) {
  if (runtimeDir.empty() || display.empty()) return {};
  std::string name = display;
  for (char& c : name)
    if (c == '/') c = '_';
  std::string path = runtimeDir;
  if (path.back() != '/') path += '/';
  return path + "varnok-puzzle-saver-" + name + ".lock";
}
