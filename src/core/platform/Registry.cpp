/*
 * Gives registry-style access to named values kept in a file store. OpenKey loads a document into
 * view_ and remembers the key's path; reads are answered from view_, while writes go through
 * store_.Update, whose returned document becomes the new view_. A key must be open before values
 * are read or written, and CloseKey drops both path and view.
 */
#include "platform/Registry.h"

#include <algorithm>
#include <cstring>
#include <utility>

TRegistry::TRegistry() : TRegistry(RegistryFileStore::DefaultPath()) {}

TRegistry::TRegistry(std::filesystem::path storeFile) : store_(std::move(storeFile)) {}

TRegistry::~TRegistry() { CloseKey(); }

bool TRegistry::OpenKey(const std::string& path, bool canCreate) {
  const std::string full = ResolvePath(path);
  std::optional<RegistryDocument> document = store_.Load();
  if (!document) return false;
  // The root key counts as existing even when the document has no entry for it.
  const bool exists = SameRegistryName(full, HKEY_CURRENT_USER) || document->HasKey(full);
  if (!exists) {
    if (!canCreate) return false;
    document = store_.Update([&](RegistryDocument& fresh) { fresh.CreateKey(full); });
    if (!document) return false;
  } else if (!store_.Writable()) {
    store_.SayReadOnly();
  }
  // Set after the last failing exit, so an unsuccessful OpenKey leaves a key opened earlier as it
  // was.
  currentPath_ = full;
  view_ = std::move(document);
  return true;
}

void TRegistry::CloseKey() {
  // The empty path is what the writing methods test to see that no key is open.
  currentPath_.clear();
  view_.reset();
}

// A missing value and a closed key raise the same error as a value of the wrong type. The
// reference points into view_, so it must not be kept past a write or CloseKey.
const RegistryValue& TRegistry::QueryValue(const std::string& name) const {
  const RegistryValue* value = view_ ? view_->FindValue(currentPath_, name) : nullptr;
  if (!value) throw ERegistryException("Invalid data type for '" + name + "'");
  return *value;
}

std::int32_t TRegistry::ReadInteger(const std::string& name) {
  const RegistryValue& value = QueryValue(name);
  if (value.Type != REG_DWORD || value.Data.size() > 4)
    throw ERegistryException("Invalid data type for '" + name + "'");
  std::uint32_t number = 0;
  // The lowest byte comes first: bytes 44 and 1 give 44 + 1 * 256 = 300. Fewer than four bytes are
  // accepted, and none give 0.
  for (std::size_t i = 0; i < value.Data.size(); ++i) number |= std::uint32_t{value.Data[i]} << (8 * i);
  return static_cast<std::int32_t>(number);
}

bool TRegistry::ReadBool(const std::string& name) { return ReadInteger(name) != 0; }

// Unlike ReadInteger, a missing value is no error here and returns 0, the same as a stored value
// of no bytes. Data larger than the buffer throws instead of being cut, and a negative size counts
// as 0.
int TRegistry::ReadBinaryData(const std::string& name, void* buffer, int bufferSize) {
  const RegistryValue* value = view_ ? view_->FindValue(currentPath_, name) : nullptr;
  if (!value) return 0;
  if (value->Type != REG_BINARY || value->Data.size() > static_cast<std::size_t>(std::max(bufferSize, 0)))
    throw ERegistryException("Invalid data type for '" + name + "'");
  if (!value->Data.empty()) std::memcpy(buffer, value->Data.data(), value->Data.size());
  return static_cast<int>(value->Data.size());
}

// Integers are stored little-endian in four bytes.
static RegistryValue IntegerValue(const std::string& name, std::int32_t number) {
  // Unsigned, so the shifts also work for negative numbers: -1 becomes four bytes of 255, which
  // ReadInteger turns back into -1. 600 is stored as 88, 2, 0, 0.
  const auto bits = static_cast<std::uint32_t>(number);
  return {name, REG_DWORD,
          {static_cast<std::uint8_t>(bits), static_cast<std::uint8_t>(bits >> 8),
           static_cast<std::uint8_t>(bits >> 16), static_cast<std::uint8_t>(bits >> 24)},
          {}};
}

void TRegistry::WriteValues(std::vector<RegistryValue> values) {
  if (values.empty()) return;
  // Copied now, because the values are moved away below and the error message still needs the
  // name.
  const std::string first = values.front().Name;
  if (currentPath_.empty()) throw ERegistryException("Failed to set data for '" + first + "'");
  // All values go into one Update, so a group written together does not need a separate store
  // update for each value.
  std::optional<RegistryDocument> stored = store_.Update([&](RegistryDocument& fresh) {
    for (RegistryValue& value : values) fresh.SetValue(currentPath_, std::move(value));
  });
  if (!stored) throw ERegistryException("Failed to set data for '" + first + "'");
  // Reads that follow see what was just written without opening the key again.
  view_ = std::move(stored);
}

void TRegistry::WriteInteger(const std::string& name, std::int32_t number) {
  WriteValues({IntegerValue(name, number)});
}

void TRegistry::WriteIntegers(const std::vector<std::pair<std::string, std::int32_t>>& values) {
  std::vector<RegistryValue> stored;
  for (const auto& [name, number] : values) stored.push_back(IntegerValue(name, number));
  WriteValues(std::move(stored));
}

void TRegistry::WriteBool(const std::string& name, bool value) { WriteInteger(name, value ? 1 : 0); }

void TRegistry::WriteBinaryData(const std::string& name, const void* buffer, int size) {
  const auto* bytes = static_cast<const std::uint8_t*>(buffer);
  // A negative size is stored as an empty value.
  WriteValues({{name, REG_BINARY, std::vector<std::uint8_t>(bytes, bytes + std::max(size, 0)), {}}});
}

// The new bytes are computed inside Update from the value in the document being changed, not from
// view_, which may be older. The callback must cope with null, which it gets when the value does
// not exist.
void TRegistry::RewriteBinaryData(const std::string& name, const BinaryRewrite& rewrite) {
  if (currentPath_.empty()) throw ERegistryException("Failed to set data for '" + name + "'");
  std::optional<RegistryDocument> stored = store_.Update([&](RegistryDocument& fresh) {
    fresh.SetValue(currentPath_, {name, REG_BINARY, rewrite(fresh.FindValue(currentPath_, name)), {}});
  });
  if (!stored) throw ERegistryException("Failed to set data for '" + name + "'");
  view_ = std::move(stored);
}

// False covers three cases: no open key, a failed update, and no such value to delete.
bool TRegistry::DeleteValue(const std::string& name) {
  if (currentPath_.empty()) return false;
  bool deleted = false;
  std::optional<RegistryDocument> stored = store_.Update(
      [&](RegistryDocument& fresh) { deleted = fresh.DeleteValue(currentPath_, name); });
  if (!stored) return false;
  view_ = std::move(stored);
  return deleted;
}
