#include "platform/SystemServices.h"

namespace {

// Linux counts as the NT family: no saver password of its own, no password libraries,
// and no foreground window that a program may query or hand the focus back to (the
// window manager returns the focus when the saver's window closes). The X server's own
// screen saver is kept off by the window itself, not through a system flag.
class LinuxSystemServices final : public SystemServices {
 public:
  bool IsNtFamily() const override { return true; }
  WindowHandle ForegroundWindow() const override { return 0; }
  void SetForegroundWindow(WindowHandle) override {}
  std::string SystemDirectory() const override { return {}; }
  std::unique_ptr<PasswordLibrary> LoadPasswordLibrary(const std::string&) override { return nullptr; }
  void SetScreenSaverRunning(bool) override {}
};

}  // namespace

SystemServices& PlatformSystemServices() {
  static LinuxSystemServices linuxServices;
  return linuxServices;
}
