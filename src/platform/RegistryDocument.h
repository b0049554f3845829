#pragma once
// The registry kept as text in the registry export format ("REGEDIT4"), so a person
// can read and edit it and import it on Windows:
//
//   REGEDIT4
//
//   [HKEY_CURRENT_USER\Software\Varnok Puzzle]
//   "Speed"=dword:00000002
//   "Score4"=hex:01,00,00,00,...
//
// Key paths and value names compare without regard to ASCII case, as on Windows.
// Files that Windows' regedit exports ("Windows Registry Editor Version 5.00", UTF-16LE
// with a byte-order mark) and UTF-8 files are read by the same rules; CR, LF and CR LF
// all end a line. Comment lines (";...") stay with the key or value line that follows them.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

enum RegistryType : std::uint32_t {
  REG_NONE = 0,
  REG_SZ = 1,
  REG_EXPAND_SZ = 2,
  REG_BINARY = 3,
  REG_DWORD = 4,
};

struct RegistryValue {
  std::string Name;  // empty for the key's default value ("@")
  std::uint32_t Type = REG_NONE;
  std::vector<std::uint8_t> Data;
  std::vector<std::string> Comments;  // the comment lines written above it
};

struct RegistryKey {
  std::string Path;  // full path from the root, e.g. HKEY_CURRENT_USER\Software\Varnok Puzzle
  std::vector<RegistryValue> Values;
  std::vector<std::string> Comments;  // the comment lines written above its section line
};

bool SameRegistryName(std::string_view a, std::string_view b);

class RegistryDocument {
 public:
  std::vector<RegistryKey> Keys;  // in file order
  // The text had a bad header or lines that could not be read; those were skipped.
  bool Damaged = false;
  std::vector<std::string> TrailingComments;  // comment lines after the last entry

  // A key exists when it has a section of its own or a subkey has one.
  bool HasKey(std::string_view path) const;
  RegistryKey* FindKey(std::string_view path);
  const RegistryKey* FindKey(std::string_view path) const;
  RegistryKey& CreateKey(std::string_view path);

  const RegistryValue* FindValue(std::string_view path, std::string_view name) const;
  void SetValue(std::string_view path, RegistryValue value);
  bool DeleteValue(std::string_view path, std::string_view name);
};

RegistryDocument ParseRegistryText(std::string_view text);
std::string FormatRegistryText(const RegistryDocument& document);
