#pragma once
// The per-user file that holds the registry on Linux:
// $XDG_CONFIG_HOME/varnok-puzzle/registry.reg ($HOME/.config/... without an absolute
// XDG_CONFIG_HOME; the home folder comes from the password database when HOME is unset).
//
// Every change re-reads the file under an exclusive lock, changes only what it sets
// or deletes, and replaces the file atomically, so two programs writing at the same
// time never lose each other's values. A registry.reg that is a symbolic link is written
// through: its target is the file replaced. A damaged file is kept beside it as
// registry.reg.bad (then .bad.2, .bad.3, ..., the newest ten) before it is rewritten.
// Anything but a regular file of sane size counts as a store that cannot be read. The
// replacement keeps the mode (and, written by root, the owner and group) of the file it
// replaces; a file or folder without its owner's write bit is read-only for everyone.
// Root writes through no link that is not the store's user's own or that leads to another
// user's file or folder (platform/FileReplace.h).

#include <sys/types.h>

#include <filesystem>
#include <functional>
#include <optional>

#include "platform/RegistryDocument.h"

class RegistryFileStore {
 public:
  // A larger file is no registry of this program: it is neither read nor replaced, and no
  // write makes one.
  static constexpr off_t kMaxFileSize = 16 * 1024 * 1024;
  static constexpr int kKeptDamagedCopies = 10;

  // An empty path is a store that can be neither read nor written.
  explicit RegistryFileStore(std::filesystem::path file);

  // The store of the current user, from the environment; empty when the user has no
  // home folder.
  static std::filesystem::path DefaultPath();

  const std::filesystem::path& File() const { return file_; }

  // The stored document; an empty one when there is no file yet, and nothing when the
  // file exists but cannot be read.
  std::optional<RegistryDocument> Load() const;

  // Whether a write could replace the file (full access, as the registry asks for, and
  // the owner's write bit on the file and its folder).
  bool Writable() const;

  // Says once a run, on stderr, that the store is read but nothing will be kept in it.
  void SayReadOnly() const;

  // Applies `change` to the freshly read document and stores the result. Returns the
  // stored document, or nothing when the file could not be locked, read or written;
  // the previous file then stays as it was, and a line on stderr says why (once for each
  // reason in a run). A document that would make the file larger than kMaxFileSize is
  // refused so.
  std::optional<RegistryDocument> Update(const std::function<void(RegistryDocument&)>& change) const;

 private:
  std::filesystem::path file_;
};
