#include "web/StoreMirror.h"

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include "platform/RegistryFileStore.h"
#include "web/WebPage.h"

namespace {

std::filesystem::path File() { return RegistryFileStore::DefaultPath(); }

struct stat seen {};
bool seenAny = false;

bool SameFile(const struct stat& a, const struct stat& b) {
  return a.st_ino == b.st_ino && a.st_size == b.st_size && a.st_mtime == b.st_mtime &&
         a.st_mtim.tv_nsec == b.st_mtim.tv_nsec;
}

void Remember() {
  struct stat now {};
  seenAny = ::stat(File().c_str(), &now) == 0;
  if (seenAny) seen = now;
}

}  // namespace

namespace StoreMirror {

bool Start() {
  int length = -1;
  std::uint8_t* bytes = vk_store_get(&length);
  const std::filesystem::path file = File();
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  if (length >= 0) {
    std::ofstream(file, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(bytes), length);
  } else {
    std::filesystem::remove(file, ignored);
  }
  std::free(bytes);
  Remember();
  return length >= 0;
}

void Sync() {
  struct stat now {};
  const bool exists = ::stat(File().c_str(), &now) == 0;
  if (!exists || (seenAny && SameFile(now, seen))) return;
  std::ifstream in(File(), std::ios::binary);
  const std::string text{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  vk_store_set(reinterpret_cast<const std::uint8_t*>(text.data()), static_cast<int>(text.size()));
  seen = now;
  seenAny = true;
}

void Reload() { Start(); }

}  // namespace StoreMirror
