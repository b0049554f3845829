/*
 * Hands out the platform's services unless a replacement is set.
 */
#include "platform/SystemServices.h"

namespace {

SystemServices* g_override = nullptr;

}  // namespace

SystemServices& System() { return g_override ? *g_override : PlatformSystemServices(); }

void SetSystemServices(SystemServices* services) { g_override = services; }

std::string SystemLibraryPath(const SystemServices& system, const std::string& library) {
  std::string path = system.SystemDirectory();
  // An empty directory gets no backslash, so the library keeps its bare name.
  if (!path.empty() && path.back() != '\\') path.push_back('\\');
  return path + library;
}
