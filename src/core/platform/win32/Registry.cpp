// TRegistry on the Windows registry: each operation is the one registry call of the
// same purpose, on HKEY_CURRENT_USER or on the key this object has open.
#include "platform/Registry.h"

#include <algorithm>
#include <cstring>
#include <vector>

// After our headers: <windows.h> turns REG_* and HKEY_CURRENT_USER into its own macros,
// which from here on mean the system's values.
#include <windows.h>

namespace {

HKEY AsKey(void* key) { return static_cast<HKEY>(key); }

// Holds the named mutex that every program of this user takes around a read-modify-write
// of a stored value, so that two savers ending at once never lose each other's results.
class StoreLock {
 public:
  StoreLock() : mutex_(CreateMutexA(nullptr, FALSE, "Local\\Varnok Puzzle registry")) {
    if (mutex_ != nullptr) {
      const DWORD waited = WaitForSingleObject(mutex_, INFINITE);
      // An abandoned mutex is still ours: its owner ended while holding it.
      owned_ = waited == WAIT_OBJECT_0 || waited == WAIT_ABANDONED;
    }
  }
  ~StoreLock() {
    if (owned_) ReleaseMutex(mutex_);
    if (mutex_ != nullptr) CloseHandle(mutex_);
  }
  StoreLock(const StoreLock&) = delete;
  StoreLock& operator=(const StoreLock&) = delete;
  explicit operator bool() const { return owned_; }

 private:
  HANDLE mutex_;
  bool owned_ = false;
};

[[noreturn]] void RaiseInvalidType(const std::string& name) {
  throw ERegistryException("Invalid data type for '" + name + "'");
}

[[noreturn]] void RaiseWriteFailed(const std::string& name) {
  throw ERegistryException("Failed to set data for '" + name + "'");
}

}  // namespace

TRegistry::TRegistry() = default;

TRegistry::~TRegistry() { CloseKey(); }

bool TRegistry::OpenKey(const std::string& path, bool canCreate) {
  const bool fromRoot = !path.empty() && path.front() == '\\';
  const HKEY base = fromRoot || key_ == nullptr ? HKEY_CURRENT_USER : AsKey(key_);
  const std::string subKey = fromRoot ? path.substr(1) : path;
  HKEY opened = nullptr;
  const LONG result =
      canCreate ? RegCreateKeyExA(base, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &opened, nullptr)
                : RegOpenKeyExA(base, subKey.c_str(), 0, KEY_ALL_ACCESS, &opened);
  if (result != ERROR_SUCCESS) return false;
  std::string full = ResolvePath(path);
  CloseKey();
  key_ = opened;
  currentPath_ = std::move(full);
  return true;
}

void TRegistry::CloseKey() {
  if (key_ != nullptr) RegCloseKey(AsKey(key_));
  key_ = nullptr;
  currentPath_.clear();
}

std::int32_t TRegistry::ReadInteger(const std::string& name) {
  DWORD type = REG_NONE;
  DWORD number = 0;
  DWORD size = sizeof number;
  if (key_ == nullptr ||
      RegQueryValueExA(AsKey(key_), name.c_str(), nullptr, &type, reinterpret_cast<BYTE*>(&number), &size) !=
          ERROR_SUCCESS ||
      type != REG_DWORD)
    RaiseInvalidType(name);
  return static_cast<std::int32_t>(number);
}

bool TRegistry::ReadBool(const std::string& name) { return ReadInteger(name) != 0; }

int TRegistry::ReadBinaryData(const std::string& name, void* buffer, int bufferSize) {
  DWORD type = REG_NONE;
  DWORD size = 0;
  if (key_ == nullptr || RegQueryValueExA(AsKey(key_), name.c_str(), nullptr, &type, nullptr, &size) != ERROR_SUCCESS)
    return 0;
  if (type != REG_BINARY || size > static_cast<DWORD>(std::max(bufferSize, 0))) RaiseInvalidType(name);
  if (RegQueryValueExA(AsKey(key_), name.c_str(), nullptr, &type, static_cast<BYTE*>(buffer), &size) !=
      ERROR_SUCCESS)
    RaiseInvalidType(name);
  return static_cast<int>(size);
}

void TRegistry::WriteValue(const std::string& name, std::uint32_t type, const void* data, std::uint32_t size) {
  if (key_ == nullptr ||
      RegSetValueExA(AsKey(key_), name.c_str(), 0, type, static_cast<const BYTE*>(data), size) != ERROR_SUCCESS)
    RaiseWriteFailed(name);
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t value) {
  const auto bits = static_cast<DWORD>(value);
  WriteValue(name, REG_DWORD, &bits, sizeof bits);
}

// The registry has no change of several values at once: they are written one by one,
// and a failure names the value that failed.
void TRegistry::WriteIntegers(const std::vector<std::pair<std::string, std::int32_t>>& values) {
  if (!values.empty() && key_ == nullptr) RaiseWriteFailed(values.front().first);
  for (const auto& [name, number] : values) WriteInteger(name, number);
}

void TRegistry::WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TRegistry::WriteBinaryData(const std::string& name, const void* buffer, int size) {
  WriteValue(name, REG_BINARY, buffer, static_cast<std::uint32_t>(std::max(size, 0)));
}

void TRegistry::RewriteBinaryData(const std::string& name, const BinaryRewrite& rewrite) {
  if (key_ == nullptr) RaiseWriteFailed(name);
  const StoreLock lock;
  if (!lock) RaiseWriteFailed(name);
  RegistryValue stored{name, REG_NONE, {}, {}};
  DWORD type = REG_NONE;
  DWORD size = 0;
  bool found = RegQueryValueExA(AsKey(key_), name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
  if (found) {
    stored.Data.resize(size);
    found = RegQueryValueExA(AsKey(key_), name.c_str(), nullptr, &type, stored.Data.data(), &size) ==
            ERROR_SUCCESS;
    stored.Data.resize(size);
    stored.Type = type;
  }
  const std::vector<std::uint8_t> data = rewrite(found ? &stored : nullptr);
  WriteValue(name, REG_BINARY, data.data(), static_cast<std::uint32_t>(data.size()));
}

bool TRegistry::DeleteValue(const std::string& name) {
  return key_ != nullptr && RegDeleteValueA(AsKey(key_), name.c_str()) == ERROR_SUCCESS;
}
