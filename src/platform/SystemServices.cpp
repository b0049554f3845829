#include "platform/SystemServices.h"

namespace {

// Linux counts as the NT family: no saver password of its own, no password libraries,
// and no foreground window that a program may query or hand the focus back to (the
// window manager returns the focus when the saver's window closes).
class LinuxSystemServices final : public SystemServices {
 public:
  bool IsNtFamily() const override { return true; }
  WindowHandle ForegroundWindow() const override { return 0; }
  void SetForegroundWindow(WindowHandle) override {}
  std::string SystemDirectory() const override { return {}; }
  std::unique_ptr<PasswordLibrary> LoadPasswordLibrary(const std::string&) override { return nullptr; }
};

SystemServices* g_override = nullptr;

}  // namespace

SystemServices& System() {
  static LinuxSystemServices linuxServices;
  return g_override ? *g_override : linuxServices;
}

void SetSystemServices(SystemServices* services) { g_override = services; }

std::string SystemLibraryPath(const SystemServices& system, const std::string& library) {
  std::string path = system.SystemDirectory();
  if (!path.empty() && path.back() != '\\') path.push_back('\\');
  return path + library;
}
