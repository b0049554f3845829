#pragma once
// System services that a screen saver asks of Windows and that Linux does not offer in
// the same shape: the platform family, the foreground window, the system directory, the
// screen-saver password libraries and the system's saver-running flag. The program asks
// through this interface; each platform gives its own implementation
// (platform/linux/, platform/win32/), and tests put a fake Windows 95 family system in
// its place.

#include <cstdint>
#include <memory>
#include <string>

using WindowHandle = std::int32_t;  // 0: no window

// A loaded password library ("PASSWORD.CPL" or "MPR.DLL"); unloaded when destroyed.
class PasswordLibrary {
 public:
  virtual ~PasswordLibrary() = default;
  // VerifyScreenSavePwd of PASSWORD.CPL; nothing when the export is missing.
  virtual bool HasVerifyScreenSavePwd() const = 0;
  virtual bool VerifyScreenSavePwd(WindowHandle parent) = 0;
  // PwdChangePasswordA of MPR.DLL; nothing when the export is missing.
  virtual bool HasPwdChangePassword() const = 0;
  virtual void PwdChangePassword(const std::string& provider, WindowHandle parent) = 0;
};

class SystemServices {
 public:
  virtual ~SystemServices() = default;
  // Windows NT family: the saver leaves without asking for a password.
  virtual bool IsNtFamily() const = 0;
  virtual WindowHandle ForegroundWindow() const = 0;
  virtual void SetForegroundWindow(WindowHandle window) = 0;
  virtual std::string SystemDirectory() const = 0;
  // The library at `path`, or nothing when it does not load.
  virtual std::unique_ptr<PasswordLibrary> LoadPasswordLibrary(const std::string& path) = 0;
  // Tells the system whether a screen saver is running, so that it starts no second one
  // meanwhile. A system without such a flag ignores it.
  virtual void SetScreenSaverRunning(bool /*running*/) {}
};

// The services of the machine the program runs on.
SystemServices& System();

// The platform's own services, defined once per platform.
SystemServices& PlatformSystemServices();

// Replaces the services (tests); nullptr restores the machine's own.
void SetSystemServices(SystemServices* services);

// The system directory with the library name appended, with a "\" between them.
std::string SystemLibraryPath(const SystemServices& system, const std::string& library);
