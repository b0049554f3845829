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
  std::vector<RegistryKey> Keys;  // in file order; changed only through the calls below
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

 private:
  // Keys by folded path and, for each key, its values by folded name, so finding one
  // costs the same in a store of ten keys as in one of a hundred thousand.
  friend RegistryDocument ParseRegistryText(std::string_view text);
  void SetValueAt(std::size_t keyIndex, RegistryValue value);
  void IndexValues();

  // Keys by path and values by key and name, in open-addressing tables of positions, so
  // finding one costs the same in a store of ten keys as in one of a hundred thousand, and
  // reading a large store makes no allocation for its index but the tables themselves.
  class PositionTable {
   public:
    static constexpr std::uint32_t kFree = 0xFFFFFFFF;
    struct Slot {
      std::uint32_t Hash = 0;
      std::uint32_t Owner = kFree;  // the key of a value, 0 for a key; kFree: an empty slot
      std::uint32_t Position = 0;
    };
    // The position whose entry `same` accepts, or nullptr.
    template <class Same>
    const std::uint32_t* Find(std::uint32_t hash, std::uint32_t owner, Same same) const {
      if (slots_.empty()) return nullptr;
      for (std::size_t at = hash & (slots_.size() - 1);; at = (at + 1) & (slots_.size() - 1)) {
        const Slot& slot = slots_[at];
        if (slot.Owner == kFree) return nullptr;
        if (slot.Hash == hash && slot.Owner == owner && same(slot.Position)) return &slot.Position;
      }
    }
    void Insert(std::uint32_t hash, std::uint32_t owner, std::uint32_t position);
    void Clear() {
      slots_.clear();
      used_ = 0;
    }

   private:
    std::vector<Slot> slots_;  // a power of two long, at most half full
    std::size_t used_ = 0;
  };
  PositionTable keyIndex_;    // owner 0, position in Keys
  PositionTable valueIndex_;  // owner: position in Keys; position in that key's Values
};

RegistryDocument ParseRegistryText(std::string_view text);
std::string FormatRegistryText(const RegistryDocument& document);
