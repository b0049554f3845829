#pragma once
// TRegistry: the registry class the program uses for every stored value, one object
// per operation. Its root is HKEY_CURRENT_USER. Reads and writes raise
// ERegistryException or return quietly exactly where the Windows class does, so the
// callers' guards behave the same. On Windows the data live in the system registry
// (platform/win32/Registry.cpp); elsewhere in a RegistryFileStore (platform/Registry.cpp).

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "platform/RegistryDocument.h"
#ifndef _WIN32
#include "platform/RegistryFileStore.h"
#endif

class ERegistryException : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

inline constexpr const char* HKEY_CURRENT_USER = "HKEY_CURRENT_USER";

class TRegistry {
 public:
  TRegistry();  // the current user's store
#ifndef _WIN32
  explicit TRegistry(std::filesystem::path storeFile);
#endif
  ~TRegistry();
  TRegistry(const TRegistry&) = delete;
  TRegistry& operator=(const TRegistry&) = delete;

  // A path that starts with "\" is taken from the root; any other path from the key
  // that is open, or from the root when none is. A key of a store that can be read but
  // not written opens (its writes then raise), and the store says once on stderr that
  // nothing will be kept; such a store makes no new key. Never raises.
  bool OpenKey(const std::string& path, bool canCreate);
  void CloseKey();
  const std::string& CurrentPath() const { return currentPath_; }

  // Raise when the value is missing, is not a REG_DWORD, is longer than four bytes,
  // or no key is open.
  std::int32_t ReadInteger(const std::string& name);
  bool ReadBool(const std::string& name);

  // Missing value or no key open: returns 0 and leaves the buffer alone. Raises when
  // the value is not REG_BINARY or does not fit. Otherwise copies it, returns its size.
  int ReadBinaryData(const std::string& name, void* buffer, int bufferSize);

  // Raise when no key is open or the store cannot be written.
  void WriteInteger(const std::string& name, std::int32_t value);
  void WriteBool(const std::string& name, bool value);
  void WriteBinaryData(const std::string& name, const void* buffer, int size);

  // Writes several REG_DWORD values of the open key, in the order given, as one change:
  // a reader sees all of them or none. Raises as WriteInteger does, naming the first
  // value, and then none of them is written. (Where the store has no such change, as
  // Windows' registry, they are written one by one.)
  void WriteIntegers(const std::vector<std::pair<std::string, std::int32_t>>& values);

  // Replaces a binary value with what `rewrite` makes of the value stored at this very
  // moment (nullptr when there is none). The store stays locked from that read to the
  // write, so a change another program makes meanwhile is not lost. Raises as a write does.
  using BinaryRewrite = std::function<std::vector<std::uint8_t>(const RegistryValue* stored)>;
  void RewriteBinaryData(const std::string& name, const BinaryRewrite& rewrite);

  // Never raises.
  bool DeleteValue(const std::string& name);

 private:
  std::string ResolvePath(const std::string& path) const;
  std::string currentPath_;  // full path of the open key; empty when none

#ifdef _WIN32
  void WriteValue(const std::string& name, std::uint32_t type, const void* data, std::uint32_t size);

  void* key_ = nullptr;  // the open key's HKEY; null when none
#else
  const RegistryValue& QueryValue(const std::string& name) const;
  void WriteValues(std::vector<RegistryValue> values);

  RegistryFileStore store_;
  std::optional<RegistryDocument> view_;  // what the store held when the key opened
#endif
};
