#include "platform/FileReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace file_replace {

namespace {

constexpr auto kLockPatience = std::chrono::seconds(5);
constexpr int kMaxLinkHops = 40;  // as the kernel allows

std::optional<uid_t> OwnerOf(const fs::path& path, bool followLink) {
  struct stat info {};
  const int result = followLink ? ::stat(path.c_str(), &info) : ::lstat(path.c_str(), &info);
  if (result != 0) return std::nullopt;
  return info.st_uid;
}


// Gives the replacement the mode, owner and group of the file it replaces, so a file its
// owner shared stays shared and a file root writes for a user stays the user's. Set-id and
// sticky bits are not kept: they mean nothing on a data file.
bool TakeOverModeAndOwner(int fd, const struct stat& old) {
  if (::geteuid() == 0 && (old.st_uid != 0 || old.st_gid != 0) &&
      ::fchown(fd, old.st_uid, old.st_gid) != 0)
    return false;
  return ::fchmod(fd, old.st_mode & 0777) == 0;
}

// A new file root makes in a user's folder is that user's, as if the user had made it:
// root's own file there would be one the user could no longer read.
bool GiveToFolderOwner(int fd, int folderFd) {
  struct stat folder {};
  if (::geteuid() != 0 || ::fstat(folderFd, &folder) != 0 || folder.st_uid == 0) return true;
  return ::fchown(fd, folder.st_uid, folder.st_gid) == 0;
}

std::string WithErrno(const char* doing, bool& permission) {
  const int error = errno;
  permission = error == EACCES || error == EPERM || error == EROFS;
  return std::string(doing) + ": " + std::strerror(error);
}

}  // namespace

std::optional<fs::path> WriteTarget(const fs::path& file, std::string& why) {
  // Root passes every permission check, so a link another user made could point root's
  // write at any file of the system. The user whose file this is owns the folder it is
  // in; as root, every link on the way must be that user's, and so must the file it
  // ends at and that file's folder.
  const bool root = ::geteuid() == 0;
  const std::optional<uid_t> user = OwnerOf(file.parent_path(), false);
  const auto foreign = [&](std::optional<uid_t> owner) { return root && (!user || (owner && *owner != *user)); };
  const char* const foreignLink = "as root it writes through no link that leads to another user's file or folder";

  fs::path at = file;
  for (int hop = 0; hop < kMaxLinkHops; ++hop) {
    struct stat info {};
    if (::lstat(at.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) {
      if (foreign(OwnerOf(at.parent_path(), true)) || (hop > 0 && foreign(OwnerOf(at, false)))) {
        why = foreignLink;
        return std::nullopt;
      }
      return at;
    }
    if (foreign(info.st_uid)) {
      why = foreignLink;
      return std::nullopt;
    }
    std::error_code error;
    const fs::path next = fs::read_symlink(at, error);
    if (error) {
      why = "its symbolic link cannot be read";
      return std::nullopt;
    }
    at = next.is_absolute() ? next : at.parent_path() / next;
  }
  why = "its symbolic links form a loop";
  return std::nullopt;
}

LockedFolder::LockedFolder(const fs::path& folder) : folder_(folder) {
  fd_ = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (fd_ < 0) {
    bool permission = false;
    why_ = WithErrno("cannot open its folder", permission);
    return;
  }
  // The folder, not the file: the file is replaced by rename, so a lock on it would be a
  // lock on an old copy.
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  while (::flock(fd_, LOCK_EX | LOCK_NB) != 0) {
    if ((errno != EWOULDBLOCK && errno != EINTR) || std::chrono::steady_clock::now() >= deadline) {
      why_ = "another program holds its lock";
      return;
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  locked_ = true;
}

LockedFolder::~LockedFolder() {
  if (fd_ >= 0) ::close(fd_);
}

std::string TemporaryPrefix(const fs::path& target) { return "." + target.filename().string() + "."; }

void RemoveStaleTemporaries(const LockedFolder& folder, const fs::path& target,
                            const std::optional<struct stat>& old) {
  const std::string prefix = TemporaryPrefix(target);
  std::vector<std::string> names;
  if (DIR* dir = ::opendir(folder.Path().c_str())) {
    while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
    ::closedir(dir);
  }
  for (const std::string& name : names) {
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) continue;
    struct stat info {};
    const fs::path stale = folder.Path() / name;
    // Made by mkostemp (the user's own, 0600), perhaps already given the old file's mode
    // and owner; anything else is not ours to remove.
    const auto madeHere = [&info](uid_t owner, mode_t mode) {
      return info.st_uid == owner && (info.st_mode & 07777) == mode;
    };
    if (::lstat(stale.c_str(), &info) == 0 && S_ISREG(info.st_mode) &&
        (madeHere(::geteuid(), 0600) || (old && madeHere(old->st_uid, old->st_mode & 0777))))
      ::unlink(stale.c_str());
  }
}

bool WriteReplacement(const LockedFolder& folder, const fs::path& target, const std::string& text,
                      const std::optional<struct stat>& old,
                      const std::function<bool(std::string& why)>& beforeRename, std::string& why,
                      bool& permission) {
  permission = false;
  std::string temporary = (folder.Path() / (TemporaryPrefix(target) + "XXXXXX")).string();
  // A unique name, created exclusively (O_EXCL) and never through a link, mode 0600.
  const int fd = ::mkostemp(temporary.data(), O_CLOEXEC | O_NOFOLLOW);
  if (fd < 0) {
    why = WithErrno("cannot make a temporary file", permission);
    return false;
  }
  bool done = false;
  if (!WriteAll(fd, text) || ::fsync(fd) != 0)
    why = WithErrno("cannot write a temporary file", permission);
  else if (old && !TakeOverModeAndOwner(fd, *old))
    why = WithErrno("cannot keep its mode and owner", permission);
  else if (!old && !GiveToFolderOwner(fd, folder.Descriptor()))
    why = WithErrno("cannot give it to its folder's owner", permission);
  else if (beforeRename && !beforeRename(why))
    ;
  else if (::rename(temporary.c_str(), target.c_str()) != 0)
    why = WithErrno("cannot replace it", permission);
  else
    done = true;
  ::close(fd);
  if (!done) {
    ::unlink(temporary.c_str());
    return false;
  }
  ::fsync(folder.Descriptor());
  return true;
}

bool ReplaceFile(const fs::path& file, const std::string& text, std::string& why) {
  const std::optional<fs::path> target = WriteTarget(file, why);
  if (!target) return false;
  const LockedFolder folder(target->parent_path());
  if (!folder.Locked()) {
    why = folder.Why();
    return false;
  }
  struct stat old {};
  const std::optional<struct stat> replacing =
      ::lstat(target->c_str(), &old) == 0 ? std::optional<struct stat>(old) : std::nullopt;
  if (replacing && !S_ISREG(old.st_mode)) {
    why = "it is not a regular file";
    return false;
  }
  RemoveStaleTemporaries(folder, *target, replacing);
  bool permission = false;
  return WriteReplacement(folder, *target, text, replacing, {}, why, permission);
}

// Every byte of `text` into `fd`, through interrupted and partial writes.
bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  while (done < text.size()) {
    const ssize_t wrote = ::write(fd, text.data() + done, text.size() - done);
    if (wrote < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    done += static_cast<std::size_t>(wrote);
  }
  return true;
}

}  // namespace file_replace
