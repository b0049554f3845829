#include "platform/RegistryFileStore.h"

#include "platform/FileReplace.h"

#include <dirent.h>
#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

namespace fs = std::filesystem;

namespace {

// A file descriptor closed on scope exit.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) ::close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }
  bool ok() const { return fd_ >= 0; }

 private:
  int fd_;
};

// Says once per run why the store is left alone; the program goes on as without a store.
void SayStoreUnusable(const fs::path& file, const char* why) {
  static bool said = false;
  if (said) return;
  said = true;
  std::fprintf(stderr, "varnok-puzzle: %s %s; settings and top scores are neither read nor stored\n",
               file.c_str(), why);
}

// Says why the store cannot be read now, once for each reason in a run. What the run has
// to store (a top score won) stays in memory and is stored by the next write that can, as
// after a write that failed.
void SayStoreUnreadable(const fs::path& file, const std::string& why) {
  static std::vector<std::string> said;
  if (std::find(said.begin(), said.end(), why) != said.end()) return;
  said.push_back(why);
  std::fprintf(stderr, "varnok-puzzle: %s cannot be read: %s; settings and top scores are not stored until it can be\n",
               file.c_str(), why.c_str());
}

// Says why a write was refused or failed, once for each reason in a run. After the notice
// that the store cannot be written, the refusals that follow from it go unsaid.
bool readOnlySaid = false;
void SayNotWritten(const fs::path& file, const std::string& why, bool fromPermissions = false) {
  static std::vector<std::string> said;
  if (fromPermissions && readOnlySaid) return;
  if (std::find(said.begin(), said.end(), why) != said.end()) return;
  said.push_back(why);
  std::fprintf(stderr, "varnok-puzzle: %s was not written: %s\n", file.c_str(), why.c_str());
}

// Said when a write fails for reasons the system gives in errno.
void SayNotWrittenErrno(const fs::path& file, const char* doing) {
  const int error = errno;
  SayNotWritten(file, std::string(doing) + ": " + std::strerror(error),
                error == EACCES || error == EPERM || error == EROFS);
}

// Reads a whole store file. Nothing when it cannot be read, and also when it is no
// regular file (a FIFO would block, a device never ends) or is too large; an empty
// text when it is missing. Opening never blocks.
std::optional<std::string> ReadStoreFile(const fs::path& file) {
  Descriptor fd(::open(file.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC));
  if (!fd.ok()) {
    if (errno == ENOENT) return std::string();
    SayStoreUnreadable(file, errno == ELOOP ? std::string("its symbolic links form a loop") : std::strerror(errno));
    return std::nullopt;
  }
  struct stat info {};
  if (::fstat(fd.get(), &info) != 0) return std::nullopt;
  if (!S_ISREG(info.st_mode)) {
    SayStoreUnusable(file, "is not a regular file");
    return std::nullopt;
  }
  std::string text;
  text.reserve(static_cast<std::size_t>(std::clamp<off_t>(info.st_size, 0, RegistryFileStore::kMaxFileSize + 1)));
  char buffer[65536];
  while (true) {
    const ssize_t got = ::read(fd.get(), buffer, sizeof buffer);
    if (got < 0) {
      if (errno == EINTR) continue;
      return std::nullopt;
    }
    if (got == 0) break;
    text.append(buffer, static_cast<std::size_t>(got));
    if (text.size() > static_cast<std::size_t>(RegistryFileStore::kMaxFileSize)) {
      SayStoreUnusable(file, "is larger than 16 MB");
      return std::nullopt;
    }
  }
  return text;
}

// Others must not plant files in the store's folder: ours is the user's alone.
void TightenOwnFolder(const fs::path& folder) {
  struct stat info {};
  if (::stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == ::geteuid() &&
      (info.st_mode & 077) != 0)
    ::chmod(folder.c_str(), 0700);
}

// Makes the folder and any missing folder above it, each for the user alone.
bool MakeOwnerOnlyFolder(const fs::path& folder) {
  std::error_code error;
  if (!fs::is_directory(folder, error)) {
    fs::path made;
    for (const fs::path& part : folder) {
      made /= part;
      if (::mkdir(made.c_str(), 0700) != 0 && errno != EEXIST) return false;
    }
    if (!fs::is_directory(folder, error)) return false;
  }
  TightenOwnFolder(folder);
  return true;
}

// Whether the file or folder may be changed as its owner set it: its owner's write bit,
// which a user sets and clears for himself, decides for everyone, root included (root
// passes every permission check, so asking the system alone would rewrite a store its
// owner made read-only); beyond that the system's own answer (another user's file,
// access lists, a read-only mount). False when it does not exist.
bool OwnerLetsWrite(const fs::path& path) {
  struct stat info {};
  return ::stat(path.c_str(), &info) == 0 && (info.st_mode & S_IWUSR) != 0 &&
         ::access(path.c_str(), W_OK) == 0;
}

// The names of the folder's entries.
std::vector<std::string> FolderEntries(const fs::path& folder) {
  std::vector<std::string> names;
  DIR* dir = ::opendir(folder.c_str());
  if (dir == nullptr) return names;
  while (const dirent* entry = ::readdir(dir)) names.emplace_back(entry->d_name);
  ::closedir(dir);
  return names;
}

// Keeps the damaged text under a name of its own before the store is replaced:
// registry.reg.bad, then .bad.2, .bad.3 and so on, a real file for the user alone. The
// newest copies are kept, no more than kKeptDamagedCopies, and a damage already kept
// by the newest copy is not kept twice.
bool KeepDamagedCopy(const fs::path& file, const std::string& damaged) {
  const fs::path folder = file.parent_path();
  const std::string base = file.filename().string() + ".bad";
  std::vector<std::pair<long, fs::path>> copies;  // number, file
  for (const std::string& name : FolderEntries(folder)) {
    if (name == base) {
      copies.emplace_back(1, folder / name);
    } else if (name.size() > base.size() + 1 && name.compare(0, base.size() + 1, base + ".") == 0 &&
               name.find_first_not_of("0123456789", base.size() + 1) == std::string::npos &&
               name.size() - base.size() - 1 <= 9) {
      copies.emplace_back(std::stol(name.substr(base.size() + 1)), folder / name);
    }
  }
  std::sort(copies.begin(), copies.end());
  if (!copies.empty() && ReadStoreFile(copies.back().second) == damaged) return true;

  long number = copies.empty() ? 1 : copies.back().first + 1;
  for (;; ++number) {
    const fs::path copy = number == 1 ? folder / base : folder / (base + "." + std::to_string(number));
    Descriptor fd(::open(copy.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600));
    if (!fd.ok()) {
      if (errno == EEXIST && number < 1000000000) continue;
      return false;
    }
    if (!file_replace::WriteAll(fd.get(), damaged) || ::fsync(fd.get()) != 0) {
      ::unlink(copy.c_str());
      return false;
    }
    copies.emplace_back(number, copy);
    break;
  }
  while (copies.size() > static_cast<std::size_t>(RegistryFileStore::kKeptDamagedCopies)) {
    ::unlink(copies.front().second.c_str());
    copies.erase(copies.begin());
  }
  return true;
}

// An absolute folder from the environment variable, or nothing.
std::optional<fs::path> AbsoluteFromEnvironment(const char* name) {
  const char* value = std::getenv(name);
  if (value == nullptr || *value != '/') return std::nullopt;
  return fs::path(value);
}

}  // namespace

RegistryFileStore::RegistryFileStore(fs::path file) : file_(std::move(file)) {}

fs::path RegistryFileStore::DefaultPath() {
  // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say; the current folder is
  // never a home.
  fs::path base;
  if (std::optional<fs::path> xdg = AbsoluteFromEnvironment("XDG_CONFIG_HOME")) {
    base = *xdg;
  } else if (std::optional<fs::path> home = AbsoluteFromEnvironment("HOME")) {
    base = *home / ".config";
  } else if (const passwd* user = ::getpwuid(::geteuid());
             user != nullptr && user->pw_dir != nullptr && user->pw_dir[0] == '/') {
    base = fs::path(user->pw_dir) / ".config";
  } else {
    return {};
  }
  return base / "varnok-puzzle" / "registry.reg";
}

std::optional<RegistryDocument> RegistryFileStore::Load() const {
  if (file_.empty()) return std::nullopt;
  TightenOwnFolder(file_.parent_path());
  std::optional<std::string> text = ReadStoreFile(file_);
  if (!text) return std::nullopt;
  return ParseRegistryText(*text);
}

bool RegistryFileStore::Writable() const {
  if (file_.empty()) return false;
  // Walk up to the nearest folder that exists: that is where the store would be made.
  fs::path folder = file_.parent_path();
  std::error_code error;
  while (!folder.empty() && !fs::exists(folder, error) && folder != folder.parent_path())
    folder = folder.parent_path();
  if (!OwnerLetsWrite(folder) || ::access(folder.c_str(), X_OK) != 0) return false;
  return !fs::exists(file_, error) || (OwnerLetsWrite(file_) && ::access(file_.c_str(), R_OK) == 0);
}

void RegistryFileStore::SayReadOnly() const {
  if (readOnlySaid) return;
  readOnlySaid = true;
  std::fprintf(stderr, "varnok-puzzle: %s can be read but not written; settings and top scores will not be kept\n",
               file_.c_str());
}

std::optional<RegistryDocument> RegistryFileStore::Update(
    const std::function<void(RegistryDocument&)>& change) const {
  if (file_.empty()) return std::nullopt;
  if (!MakeOwnerOnlyFolder(file_.parent_path())) {
    SayNotWrittenErrno(file_, "cannot make its folder");
    return std::nullopt;
  }
  std::string why;
  const std::optional<fs::path> target = file_replace::WriteTarget(file_, why);
  if (!target) {
    SayNotWritten(file_, why);
    return std::nullopt;
  }
  // A store its owner made read-only, or put in a read-only folder, is not replaced
  // behind its back.
  const fs::path folder = target->parent_path();
  std::error_code missing;
  if (!OwnerLetsWrite(folder) || (fs::exists(*target, missing) && !OwnerLetsWrite(*target))) {
    SayNotWritten(file_, "it is read-only", true);
    return std::nullopt;
  }
  const file_replace::LockedFolder locked(folder);
  if (!locked.Locked()) {
    SayNotWritten(file_, locked.Why());
    return std::nullopt;
  }

  struct stat old {};
  const std::optional<struct stat> replacing =
      ::stat(target->c_str(), &old) == 0 ? std::optional<struct stat>(old) : std::nullopt;
  file_replace::RemoveStaleTemporaries(locked, *target, replacing);
  std::optional<std::string> text = ReadStoreFile(*target);
  if (!text) {
    SayNotWritten(file_, "it cannot be read");
    return std::nullopt;
  }
  RegistryDocument document = ParseRegistryText(*text);
  const bool keepDamaged = document.Damaged && !text->empty();
  change(document);
  document.Damaged = false;
  const std::string output = FormatRegistryText(document);
  // The limit holds for what we write as for what we read: a store we wrote is one we read.
  if (output.size() > static_cast<std::size_t>(kMaxFileSize)) {
    SayNotWritten(file_, "it would grow larger than 16 MB");
    return std::nullopt;
  }

  // A new store is for the user alone (0600); a damaged one is kept aside just before
  // its replacement takes its place.
  bool permission = false;
  const auto keepDamagedCopy = [&](std::string& failure) {
    if (!keepDamaged || KeepDamagedCopy(file_, *text)) return true;
    failure = std::string("cannot keep the damaged copy: ") + std::strerror(errno);
    permission = errno == EACCES || errno == EPERM || errno == EROFS;
    return false;
  };
  if (!file_replace::WriteReplacement(locked, *target, output, replacing, keepDamagedCopy, why, permission)) {
    SayNotWritten(file_, why, permission);
    return std::nullopt;
  }
  return document;
}
