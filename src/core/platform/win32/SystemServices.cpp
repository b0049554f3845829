// The system services on Windows: each call is the Win32 call of the same purpose.
#include "platform/SystemServices.h"

#include <cstdint>

// After our headers: <windows.h> defines names our registry headers use.
#include <windows.h>

namespace {

HWND ToHwnd(WindowHandle window) { return reinterpret_cast<HWND>(static_cast<std::intptr_t>(window)); }

WindowHandle FromHwnd(HWND window) {
  // Window handles are 32-bit values even in 64-bit processes, so the cut loses nothing.
  return static_cast<WindowHandle>(reinterpret_cast<std::intptr_t>(window));
}

// A password library loaded with LoadLibraryA, freed with FreeLibrary.
class Win32PasswordLibrary final : public PasswordLibrary {
 public:
  explicit Win32PasswordLibrary(HMODULE module)
      : module_(module),
        verify_(reinterpret_cast<VerifyScreenSavePwdProc>(
            reinterpret_cast<void*>(GetProcAddress(module, "VerifyScreenSavePwd")))),
        change_(reinterpret_cast<PwdChangePasswordProc>(
            reinterpret_cast<void*>(GetProcAddress(module, "PwdChangePasswordA")))) {}
  ~Win32PasswordLibrary() override { FreeLibrary(module_); }
  Win32PasswordLibrary(const Win32PasswordLibrary&) = delete;
  Win32PasswordLibrary& operator=(const Win32PasswordLibrary&) = delete;

  bool HasVerifyScreenSavePwd() const override { return verify_ != nullptr; }
  bool VerifyScreenSavePwd(WindowHandle parent) override {
    return verify_ != nullptr && verify_(ToHwnd(parent)) != FALSE;
  }
  bool HasPwdChangePassword() const override { return change_ != nullptr; }
  void PwdChangePassword(const std::string& provider, WindowHandle parent) override {
    if (change_ != nullptr) change_(provider.c_str(), ToHwnd(parent), 0, 0);
  }

 private:
  using VerifyScreenSavePwdProc = BOOL(WINAPI*)(HWND);
  using PwdChangePasswordProc = DWORD(WINAPI*)(LPCSTR, HWND, DWORD, DWORD);

  HMODULE module_;
  VerifyScreenSavePwdProc verify_;
  PwdChangePasswordProc change_;
};

class Win32SystemServices final : public SystemServices {
 public:
  // The platform identifier is asked once, at start, and kept.
  Win32SystemServices() : platformId_(QueryPlatformId()) {}

  bool IsNtFamily() const override { return platformId_ == VER_PLATFORM_WIN32_NT; }
  WindowHandle ForegroundWindow() const override { return FromHwnd(GetForegroundWindow()); }
  void SetForegroundWindow(WindowHandle window) override { ::SetForegroundWindow(ToHwnd(window)); }

  std::string SystemDirectory() const override {
    char buffer[MAX_PATH];
    const UINT length = GetSystemDirectoryA(buffer, MAX_PATH);
    // A directory that does not fit counts as none: the library is then looked up by
    // its bare name, through the system's own search.
    if (length == 0 || length >= MAX_PATH) return {};
    return std::string(buffer, length);
  }

  std::unique_ptr<PasswordLibrary> LoadPasswordLibrary(const std::string& path) override {
    HMODULE module = LoadLibraryA(path.c_str());
    if (module == nullptr) return nullptr;
    return std::make_unique<Win32PasswordLibrary>(module);
  }

  void SetScreenSaverRunning(bool running) override {
    UINT previous = 0;
    SystemParametersInfoA(SPI_SETSCREENSAVERRUNNING, running ? TRUE : FALSE, &previous, 0);
  }

 private:
  static DWORD QueryPlatformId() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) return VER_PLATFORM_WIN32_NT;
    return version.dwPlatformId;
  }

  DWORD platformId_;
};

}  // namespace

SystemServices& PlatformSystemServices() {
  static Win32SystemServices windowsServices;
  return windowsServices;
}
