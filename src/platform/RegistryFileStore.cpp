/*
 * Keeps a registry document in one text file that several processes may read and change. Loading
 * takes no lock, because a change goes into a complete temporary file that is renamed over the old
 * one, so a reader meets either the old text or the new. An update holds an exclusive lock on the
 * folder from before its read until it returns, so concurrent updates follow one another and none
 * is lost. File errors come back as an empty result, while a missing file counts as empty text.
 */
#include "platform/RegistryFileStore.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <string>
#include <thread>

namespace fs = std::filesystem;

namespace {

constexpr auto kLockPatience = std::chrono::seconds(5);

// A file descriptor closed on scope exit.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  // Two copies would close the same descriptor twice, and closing the folder's descriptor also
  // gives up its lock.
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Reads a whole file. Nothing when it cannot be read; an empty text when it is missing.
std::optional<std::string> ReadWholeFile(const fs::path& file) {
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC));
  if (!fd.ok()) {
    if (errno == ENOENT) return std::string();
    return std::nullopt;
  }
  std::string text;
  char buffer[8192];
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
  }
  return text;
}

bool WriteAll(int fd, const std::string& text) {
  std::size_t done = 0;
  // A write may take fewer bytes than asked: if 4096 of 10000 go out, the next call starts at 4096
  // with 5904 left.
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

bool MakeOwnerOnlyFolder(const fs::path& folder) {
  std::error_code error;
  if (fs::is_directory(folder, error)) return true;
  fs::create_directories(folder.parent_path(), error);
  // Only this last folder gets mode 0700; EEXIST covers another process creating it first.
  return ::mkdir(folder.c_str(), 0700) == 0 || errno == EEXIST;
}

// Locks the folder itself: the file is replaced by rename, so a lock on it would be
// a lock on an old copy.
bool LockFolder(int folderFd) {
  const auto deadline = std::chrono::steady_clock::now() + kLockPatience;
  // flock has no timeout, so a non-blocking attempt is repeated every 10 ms until the deadline.
  while (::flock(folderFd, LOCK_EX | LOCK_NB) != 0) {
    if (errno != EWOULDBLOCK && errno != EINTR) return false;
    if (std::chrono::steady_clock::now() >= deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

// Keeps the damaged file under a name of its own before it is replaced.
bool KeepDamagedCopy(const fs::path& file) {
  for (int n = 1; n < 100; ++n) {
    fs::path copy = file;
    // Tries ".bad", then ".bad.2" up to ".bad.99", leaving earlier copies untouched.
    copy += n == 1 ? ".bad" : ".bad." + std::to_string(n);
    // The hard link keeps the old contents reachable after the rename takes over the original
    // name.
    if (::link(file.c_str(), copy.c_str()) == 0) return true;
    if (errno == EEXIST) continue;
    std::error_code error;
    return fs::copy_file(file, copy, fs::copy_options::none, error);
  }
  return false;
}

}  // namespace

RegistryFileStore::RegistryFileStore(fs::path file) : file_(std::move(file)) {}

fs::path RegistryFileStore::DefaultPath() {
  fs::path base;
  // A relative XDG_CONFIG_HOME is ignored, as if unset.
  if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg == '/') {
    base = xdg;
  } else if (const char* home = std::getenv("HOME"); home && *home) {
    base = fs::path(home) / ".config";
  } else {
    base = fs::current_path() / ".config";
  }
  return base / "varnok-puzzle" / "registry.reg";
}

std::optional<RegistryDocument> RegistryFileStore::Load() const {
  std::optional<std::string> text = ReadWholeFile(file_);
  if (!text) return std::nullopt;
  return ParseRegistryText(*text);
}

bool RegistryFileStore::Writable() const {
  // Walk up to the nearest folder that exists: that is where the store would be made.
  fs::path folder = file_.parent_path();
  std::error_code error;
  while (!folder.empty() && !fs::exists(folder, error) && folder != folder.parent_path())
    folder = folder.parent_path();
  if (::access(folder.c_str(), W_OK | X_OK) != 0) return false;
  return !fs::exists(file_, error) || ::access(file_.c_str(), R_OK | W_OK) == 0;
}

std::optional<RegistryDocument> RegistryFileStore::Update(
    const std::function<void(RegistryDocument&)>& change) const {
  const fs::path folder = file_.parent_path();
  if (!MakeOwnerOnlyFolder(folder)) return std::nullopt;
  Descriptor folderFd(::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
  if (!folderFd.ok() || !LockFolder(folderFd.get())) return std::nullopt;

  std::optional<std::string> text = ReadWholeFile(file_);
  if (!text) return std::nullopt;
  RegistryDocument document = ParseRegistryText(*text);
  // Empty text has nothing worth keeping, and a missing file could not be linked.
  const bool keepDamaged = document.Damaged && !text->empty();
  change(document);
  document.Damaged = false;
  const std::string output = FormatRegistryText(document);

  // Made in the same folder because rename cannot cross file systems.
  std::string temporary = (folder / ".registry.reg.XXXXXX").string();
  Descriptor tempFd(::mkostemp(temporary.data(), O_CLOEXEC));  // mode 0600
  if (!tempFd.ok()) return std::nullopt;
  // Data reaches the disk before the rename, so a crash cannot leave the real name on a
  // half-written file.
  const bool written = WriteAll(tempFd.get(), output) && ::fsync(tempFd.get()) == 0;
  if (!written || (keepDamaged && !KeepDamagedCopy(file_)) ||
      ::rename(temporary.c_str(), file_.c_str()) != 0) {
    ::unlink(temporary.c_str());
    return std::nullopt;
  }
  ::fsync(folderFd.get());
  return document;
}
