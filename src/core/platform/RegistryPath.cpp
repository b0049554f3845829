// The one rule of key paths, shared by every platform's TRegistry: a path that starts
// with "\" is taken from the root, any other from the open key (or the root when none
// is open).
#include "platform/Registry.h"

std::string TRegistry::ResolvePath(const std::string& path) const {
  std::string relative = path;
  std::string base = currentPath_.empty() ? HKEY_CURRENT_USER : currentPath_;
  if (!relative.empty() && relative.front() == '\\') {
    relative.erase(0, 1);
    base = HKEY_CURRENT_USER;
  }
  while (!relative.empty() && relative.back() == '\\') relative.pop_back();
  return relative.empty() ? base : base + "\\" + relative;
}
