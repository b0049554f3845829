#pragma once
// System services that a screen saver asks of Windows and that Linux does not offer in
// the same shape: the platform family, the foreground window, the system directory and
// the screen-saver password libraries. The program asks through this interface; tests
// put a fake Windows 95 family system in its place.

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
};

// The services of the machine the program runs on.
SystemServices& System();

// Replaces the services (tests); nullptr restores the machine's own.
void SetSystemServices(SystemServices* services);

// The system directory with the library name appended, with a "\" between them.
std::string SystemLibraryPath(const SystemServices& system, const std::string& library);
