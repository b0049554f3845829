#pragma once
// Replacing a small file of the user's safely, for the registry store and the idle
// starter's autostart entry: the new text goes into a fresh temporary file of a unique
// name beside the file it replaces (created exclusively, never through a link), is
// synced, given the old file's mode and owner, and renamed over it, while the writer
// holds the folder's lock, so two writers at once take turns and a reader sees the old
// text or the new, never a mix. A file that is a symbolic link is written through: the
// chain's last file is the one replaced.

#include <sys/stat.h>
#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

namespace file_replace {

// Where a write through `file` lands: `file` itself, or the end of its chain of links.
// Nothing for a loop of links, and, when root writes, for a link that is not the user's
// own or that leads to a file or folder not the user's (the user being the owner of the
// folder `file` is in): root writes through no link another user planted. `why` then
// says which, in words for stderr.
std::optional<std::filesystem::path> WriteTarget(const std::filesystem::path& file, std::string& why);

// The folder, opened and locked (flock) for one writer at a time, waiting a few seconds
// for another writer. Unlocked when destroyed.
class LockedFolder {
 public:
  explicit LockedFolder(const std::filesystem::path& folder);
  ~LockedFolder();
  LockedFolder(const LockedFolder&) = delete;
  LockedFolder& operator=(const LockedFolder&) = delete;
  // Whether it is locked; when not, `Why()` says why.
  bool Locked() const { return locked_; }
  const std::string& Why() const { return why_; }
  int Descriptor() const { return fd_; }
  const std::filesystem::path& Path() const { return folder_; }

 private:
  std::filesystem::path folder_;
  int fd_ = -1;
  bool locked_ = false;
  std::string why_;
};

// The prefix of the temporary files that replace `target`: ".<name>.", then six characters.
std::string TemporaryPrefix(const std::filesystem::path& target);

// Temporary files are made only under the folder's lock, so one found while holding it
// was left by a writer killed before its rename: removes those of `target` (when `old`,
// the file they were to replace, is given, also those already given its mode and owner).
void RemoveStaleTemporaries(const LockedFolder& folder, const std::filesystem::path& target,
                            const std::optional<struct stat>& old);

// Replaces `target` (in the locked folder) with `text`. `old` is the file replaced, whose
// mode (and, for root, owner and group) the new one takes; without it the new file is for
// the user alone (0600), and one root makes is given to the owner of its folder. `beforeRename` runs last before the rename and may refuse it.
// False on failure, with `why` saying what failed (and errno's words); `permission` tells
// whether the system refused it for want of a permission.
bool WriteReplacement(const LockedFolder& folder, const std::filesystem::path& target,
                      const std::string& text, const std::optional<struct stat>& old,
                      const std::function<bool(std::string& why)>& beforeRename, std::string& why,
                      bool& permission);

// All of the above for a whole new text: replaces `file` (through its links) with `text`
// under its folder's lock, keeping the mode (and for root the owner) of the file replaced.
// Only a regular file is replaced. False, with `why` in words for stderr, when it was not.
bool ReplaceFile(const std::filesystem::path& file, const std::string& text, std::string& why);

// Every byte of `text` into the open file `fd`, through interrupted and partial writes.
bool WriteAll(int fd, const std::string& text);

}  // namespace file_replace
